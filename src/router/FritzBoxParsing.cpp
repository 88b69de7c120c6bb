/*
 * Turns the router's XML lists and a few URL queries into plain records, without any network
 * access of its own. Each list function builds a tree from the whole document, walks the matching
 * elements and appends one record per usable entry; a document that yields no tree gives an empty
 * list, just like one with no entries. Entries lacking a required field are skipped singly, so one
 * odd entry doesn't cost the rest. Softer fields fall back instead: an unreadable date becomes
 * distantPast(), an unreadable duration 0. Calls share no parsing state, but dates depend on the
 * computer's time zone and, for two-digit years, its current year.
 */
#include "router/FritzBoxParsing.h"

#include "router/XMLTreeBuilder.h"
#include "store/records/Blanks.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <limits>

namespace rz {

namespace {

// A decimal integer with an optional sign and nothing else around it.
std::optional<qint64> integer(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        negative = text[at++] == u'-';
    if (at == text.size())
        return std::nullopt;
    quint64 value = 0;
    // The negative range reaches one further than the positive one, so the magnitude is collected
    // unsigned against its own limit.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const unsigned digit = c - u'0';
        // Tested before multiplying, so the value can't wrap. With 922337203685477580 collected, a
        // next digit 7 gives exactly the positive limit and passes; for 8 the bound drops to
        // 922337203685477579 and the text is refused.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Negated while still unsigned: the magnitude of the lowest qint64 has no positive qint64
    // counterpart.
    return negative ? qint64(0 - value) : qint64(value);
}

// The range is checked before narrowing, so a number too big for int counts as unreadable rather
// than turning into another index.
std::optional<int> smallInteger(QStringView text)
{
    const std::optional<qint64> value = integer(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Reads the digits of one date field: between `least` and `most` ASCII digits.
class DateText {
public:
    explicit DateText(QStringView text)
        : text_(text)
    {
    }

    // Stops at `most` digits even if more follow; the surplus then fails the caller's next literal
    // or end check. Digits stay consumed when there are too few, so a failed read can't be tried
    // again differently. `count` is set in either case. With at most four digits, as used here,
    // the int can't overflow.
    std::optional<int> digits(int least, int most, int* count = nullptr)
    {
        int value = 0;
        int n = 0;
        while (n < most && at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9') {
            value = value * 10 + (text_[at_].unicode() - u'0');
            ++at_;
            ++n;
        }
        if (count)
            *count = n;
        if (n < least)
            return std::nullopt;
        return value;
    }

    bool literal(char16_t c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool blanks()
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && Blanks::isBlank(text_[at_]))
            ++at_;
        return at_ > start;
    }

    bool atEnd() const { return at_ == text_.size(); }

private:
    QStringView text_;
    qsizetype at_ = 0;
};

// The value of the first query item with this name: none when the text is no URL, has no
// query or no such item, or the item has no "=".
std::optional<QString> firstQueryValue(const QString& urlText, QStringView name)
{
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Split while still encoded, decoded piece by piece afterwards: in "path=%2Fa%26b" the "%26"
    // belongs to the value, giving "/a&b", and must not be taken for a separator.
    const QString query = url.query(QUrl::FullyEncoded);
    for (QStringView item : QStringView(query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView itemName = equals < 0 ? item : item.first(equals);
        if (QUrl::fromPercentEncoding(itemName.toUtf8()) != name)
            continue;
        // The first item of that name decides, even without a value; later ones of the same name
        // are not consulted.
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.sliced(equals + 1).toUtf8());
    }
    return std::nullopt;
}

} // namespace

TimePoint FritzBoxParsing::distantPast()
{
    static const TimePoint past = TimePoint::fromDateTime(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    return past;
}

TimePoint FritzBoxParsing::date(const QString& text)
{
    return date(text, QDate::currentDate().year());
}

// By hand, because Qt reads a two-digit year as 19yy.
TimePoint FritzBoxParsing::date(const QString& text, int currentYear)
{
    // The pieces are read in strict order without stopping at a failure, and judged together
    // below. Accepted is day.month.year, at least one blank, then hour:minute, such as "5.3.24
    // 9:07"; minutes need two digits.
    DateText in(Blanks::trimmed(text));
    const auto day = in.digits(1, 2);
    const bool dot1 = in.literal(u'.');
    const auto month = in.digits(1, 2);
    const bool dot2 = in.literal(u'.');
    int yearDigits = 0;
    auto year = in.digits(2, 4, &yearDigits);
    const bool gap = in.blanks();
    const auto hour = in.digits(1, 2);
    const bool colon = in.literal(u':');
    const auto minute = in.digits(2, 2);
    // The reader takes two to four year digits, so a three-digit year has to be turned away here.
    if (!day || !dot1 || !month || !dot2 || !year || (yearDigits != 2 && yearDigits != 4) || !gap || !hour
        || !colon || !minute || !in.atEnd())
        return distantPast();
    if (yearDigits == 2) {
        const int latest = currentYear + 20;
        // Picks the one year with these last two digits in the hundred years ending at `latest`.
        // For currentYear 2025, `latest` is 2045: "24" gives 2045 - 21 = 2024, "45" stays 2045,
        // and "46" gives 2045 - 99 = 1946. Adding 100 before the second remainder keeps the
        // distance from going negative.
        year = latest - (((latest - *year) % 100) + 100) % 100;
    }
    const QDate d(*year, *month, *day);
    const QTime t(*hour, *minute);
    if (!d.isValid() || !t.isValid())
        return distantPast();
    // Taken as local time of this computer. In the fallback below, a skipped 02:30 becomes
    // midnight plus 9000 seconds, which the clock shows as 03:30.
    QDateTime local(d, t);
    // A wall-clock time skipped by the change to summer time counts from the day's start.
    if (!local.isValid())
        local = QDateTime(d, QTime(0, 0)).addSecs(*hour * 3600 + *minute * 60);
    return local.isValid() ? TimePoint::fromDateTime(local) : distantPast();
}

// Gives seconds: "0:05" is 300, "1:30" is 5400. Pieces that are not integers are dropped before
// counting, and anything but exactly two numbers, "1:02:03" included, gives 0.
double FritzBoxParsing::hoursMinutes(const QString& text)
{
    QList<qint64> numbers;
    for (QStringView piece : QStringView(text).split(u':', Qt::SkipEmptyParts)) {
        if (const auto n = integer(piece))
            numbers.append(*n);
    }
    if (numbers.size() != 2)
        return 0;
    return double(numbers[0]) * 3600 + double(numbers[1]) * 60;
}

QList<BoxCall> FritzBoxParsing::callList(QByteArrayView document)
{
    const auto root = XMLTreeBuilder::read(document);
    if (!root)
        return {};
    QList<BoxCall> calls;
    for (const FBXMLNode* entry : root->descendants(u"Call")) {
        const auto type = integer(entry->childText(u"Type"));
        if (!type)
            continue;
        BoxCall call;
        bool outgoing = false;
        switch (*type) {
        case 1:
        case 9:
            call.direction = CallDirection::incoming;
            break;
        case 2:
            call.direction = CallDirection::missed;
            break;
        case 10:
            call.direction = CallDirection::missed;
            call.rejected = true;
            break;
        case 3:
        case 11:
            call.direction = CallDirection::outgoing;
            outgoing = true;
            break;
        default:
            continue;  // active, forwarded and the router's other kinds of entry
        }
        // `number` is always the other party and `ownNumber` the line on this side, so the
        // elements to read swap with the direction.
        call.number = entry->childText(outgoing ? u"Called" : u"Caller");
        call.ownNumber = entry->childText(outgoing ? u"CallerNumber" : u"CalledNumber");
        call.id = entry->childText(u"Id");
        // A made-up id differs on each parse, so such a call can't be recognised again by its id.
        if (call.id.isEmpty())
            call.id = newUuid();
        call.name = entry->childText(u"Name");
        call.date = date(entry->childText(u"Date"));
        call.duration = hoursMinutes(entry->childText(u"Duration"));
        call.device = entry->childText(u"Device");
        calls.append(std::move(call));
    }
    return calls;
}

QList<FritzBoxParsing::TamEntry> FritzBoxParsing::tamList(const QString& xml)
{
    const auto root = XMLTreeBuilder::read(xml.toUtf8());
    if (!root)
        return {};
    QList<TamEntry> list;
    for (const FBXMLNode* item : root->descendants(u"Item")) {
        const auto index = smallInteger(item->childText(u"Index"));
        if (!index)
            continue;
        // Only an explicit "0" hides an entry; one without the element is listed.
        if (item->child(u"Display") && item->childText(u"Display") == u"0")
            continue;  // hidden on the router
        TamEntry entry;
        entry.index = *index;
        entry.name = item->childText(u"Name");
        // Index 0 is shown as "Anrufbeantworter 1". Widened before adding, since the highest int
        // plus one would overflow.
        if (entry.name.isEmpty())
            entry.name = QStringLiteral("Anrufbeantworter ") + QString::number(qint64(*index) + 1);
        entry.enabled = item->childText(u"Enable") == u"1";
        list.append(std::move(entry));
    }
    return list;
}

// `tam` and `tamName` come from the caller and are stamped on each message. The index is required,
// while the duration is kept as the router's text, unlike in callList().
QList<BoxMessage> FritzBoxParsing::messages(QByteArrayView document, int tam, const QString& tamName)
{
    const auto root = XMLTreeBuilder::read(document);
    if (!root)
        return {};
    QList<BoxMessage> list;
    for (const FBXMLNode* entry : root->descendants(u"Message")) {
        const auto index = smallInteger(entry->childText(u"Index"));
        if (!index)
            continue;
        BoxMessage m;
        m.tam = tam;
        m.tamName = tamName;
        m.index = *index;
        m.number = entry->childText(u"Number");
        m.name = entry->childText(u"Name");
        m.date = date(entry->childText(u"Date"));
        m.durationText = entry->childText(u"Duration");
        m.isNew = entry->childText(u"New") == u"1";
        m.path = entry->childText(u"Path");
        list.append(std::move(m));
    }
    return list;
}

// Makes one contact per non-blank number, so a person with three numbers appears three times under
// the same name. A nameless entry uses the number as its name.
QList<Contact> FritzBoxParsing::phonebook(QByteArrayView document, const QString& bookName)
{
    const auto root = XMLTreeBuilder::read(document);
    if (!root)
        return {};
    QList<Contact> contacts;
    qsizetype position = 0;
    for (const FBXMLNode* entry : root->descendants(u"contact")) {
        // Counted before any skipping, so entries without telephony still take up a position and
        // the fallback ids of later entries don't shift.
        const qsizetype c = position++;
        const FBXMLNode* person = entry->child(u"person");
        const QString name = Blanks::trim(person ? person->childText(u"realName") : QString());
        QString uniqueId = entry->childText(u"uniqueid");
        if (uniqueId.isEmpty())
            uniqueId = QString::number(c);
        const FBXMLNode* telephony = entry->child(u"telephony");
        if (!telephony)
            continue;
        qsizetype n = -1;
        for (const FBXMLNode* number : telephony->children(u"number")) {
            // Blank numbers count too: if the second of three is blank, the third still ends in
            // "-2", for example "Book-12-2".
            ++n;
            const QString phone = number->text().trimmed();
            if (phone.isEmpty())
                continue;
            Contact contact;
            contact.firstName = name.isEmpty() ? phone : name;
            contact.phone = phone;
            contact.phoneLabel = label(number->attribute(u"type"));
            contact.boxIdentifier = bookName + u'-' + uniqueId + u'-' + QString::number(n);
            contacts.append(std::move(contact));
        }
    }
    return contacts;
}

std::optional<QString> FritzBoxParsing::label(const QString& type)
{
    const QString kind = type.toLower();
    if (kind.isEmpty())
        return std::nullopt;
    if (kind == u"home")
        return QStringLiteral("Privat");
    if (kind == u"mobile")
        return QStringLiteral("Mobil");
    if (kind == u"work" || kind == u"business")
        return QStringLiteral("Arbeit");
    if (kind == u"fax_work" || kind == u"fax")
        return QStringLiteral("Fax");
    // An unknown type is shown as the router wrote it, not in lower case.
    return type;
}

std::optional<QString> FritzBoxParsing::recordingFile(const QString& from)
{
    // A bare path gets a placeholder scheme and host, so that its query can be read.
    const QString url = from.startsWith(u"http") ? from : QStringLiteral("http://x") + from;
    std::optional<QString> path = firstQueryValue(url, u"path");
    // An empty path names no recording and is treated like a missing one; sid() makes no such
    // distinction and passes an empty value on.
    if (path && path->isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> FritzBoxParsing::sid(const QString& url)
{
    return firstQueryValue(url, u"sid");
}

} // namespace rz
