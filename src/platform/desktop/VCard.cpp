/*
 * Turns vCard bytes into cards and cards back into bytes. Parsing runs in stages: the data is
 * split into physical lines with their offsets, continued lines are joined, and the lines between
 * BEGIN and END become properties, while the offsets cut out the card's untouched bytes. Getters
 * look a property up by name on each call, so nothing is cached that a change could leave stale.
 * Setters rebuild a single property in place or insert a new one, which can shift the indexes
 * handed out by phones(). FN does not follow the names by itself: refreshFormattedName() has to
 * run after they change.
 */
#include "platform/desktop/VCard.h"

#include "platform/desktop/Console.h"

#include <QHash>

namespace rz {

namespace {

// The offsets survive the joining of lines: a joined line has new text, but begin and end still
// span all its physical lines in the data.
struct Line {
    QByteArray text;
    qsizetype begin;  // offset of the line in the data
    qsizetype end;    // offset after its line end
};

// The physical lines with their offsets; CRLF, LF and CR all end a line. A UTF-8 byte-order
// mark, which some programs put at the start, is no part of the first line.
QList<Line> physicalLines(const QByteArray& data)
{
    QList<Line> lines;
    // Skipping the mark moves only the start; offsets still count from the first byte of the data,
    // as parseAll() cuts the card from there.
    qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype i = start;
    while (i < data.size()) {
        char c = data[i];
        if (c == '\r' || c == '\n') {
            qsizetype textEnd = i;
            // CRLF counts as one line end, or it would leave an empty line behind. In "A\r\nB" the
            // first line gets begin 0 and end 3.
            i += (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
            lines.append({data.mid(start, textEnd - start), start, i});
            start = i;
        } else {
            ++i;
        }
    }
    // The last line may lack a line end; its end is then the end of the data.
    if (start < data.size())
        lines.append({data.mid(start), start, data.size()});
    return lines;
}

// Joins folded lines (a line starting with a blank continues the one before) and the soft
// line breaks of quoted-printable values ('=' at the end).
QList<Line> logicalLines(const QList<Line>& physical)
{
    QList<Line> lines;
    for (qsizetype i = 0; i < physical.size(); ++i) {
        Line line = physical[i];
        // Loops because one line can go on over many physical lines; each round takes one more and
        // moves end along with it.
        for (;;) {
            if (i + 1 < physical.size() && !physical[i + 1].text.isEmpty()
                && (physical[i + 1].text[0] == ' ' || physical[i + 1].text[0] == '\t')) {
                // Only the one blank that marks the fold is dropped: "NOTE:ab" followed by "  cd"
                // gives "NOTE:ab cd".
                line.text += physical[i + 1].text.mid(1);
                line.end = physical[++i].end;
                continue;
            }
            // A base64 value may also end in '=' as padding, so the next line is joined only when
            // the part before the colon names quoted-printable.
            if (line.text.endsWith('=') && i + 1 < physical.size()) {
                qsizetype colon = line.text.indexOf(':');
                QByteArray head = colon < 0 ? QByteArray() : line.text.left(colon).toUpper();
                if (head.contains("QUOTED-PRINTABLE")) {
                    line.text.chop(1);
                    line.text += physical[i + 1].text;
                    line.end = physical[++i].end;
                    continue;
                }
            }
            break;
        }
        lines.append(line);
    }
    return lines;
}

// Ignores case and blanks around the colon, so "begin : vcard" counts as a marker too.
bool isMarker(const QByteArray& text, const char* keyword)
{
    QByteArray t = text.trimmed().toUpper();
    qsizetype colon = t.indexOf(':');
    return colon > 0 && t.left(colon).trimmed() == keyword && t.mid(colon + 1).trimmed() == "VCARD";
}

// Built-in labels come wrapped: "_$!<Home>!$_" has 12 characters, so mid(4, 4) yields "Home" and
// the table "Privat". A wrapped word the table lacks is returned bare, and a label without the
// wrapping stays as it is.
QString labelFromApple(const QString& text)
{
    static const QHash<QString, QString> builtIn{
        {QStringLiteral("Mobile"), QStringLiteral("Mobil")},      {QStringLiteral("iPhone"), QStringLiteral("iPhone")},
        {QStringLiteral("Home"), QStringLiteral("Privat")},       {QStringLiteral("Work"), QStringLiteral("Arbeit")},
        {QStringLiteral("Main"), QStringLiteral("Haupt")},        {QStringLiteral("HomeFAX"), QStringLiteral("Fax privat")},
        {QStringLiteral("WorkFAX"), QStringLiteral("Fax geschäftlich")}, {QStringLiteral("OtherFAX"), QStringLiteral("Weiteres Fax")},
        {QStringLiteral("Pager"), QStringLiteral("Pager")},       {QStringLiteral("Other"), QStringLiteral("Andere")},
    };
    if (text.startsWith(QStringLiteral("_$!<")) && text.endsWith(QStringLiteral(">!$_"))) {
        QString key = text.mid(4, text.size() - 8);
        return builtIn.value(key, key);
    }
    return text;
}

// The order decides when a number has several types. Fax comes first, so FAX with WORK gives "Fax
// geschäftlich" and not "Arbeit"; iphone comes before cell for the same reason. Without a known
// type there is no label.
std::optional<QString> labelFromTypes(const VCardProperty& tel)
{
    bool fax = tel.hasType("fax");
    bool home = tel.hasType("home");
    bool work = tel.hasType("work");
    if (fax)
        return home ? QStringLiteral("Fax privat") : work ? QStringLiteral("Fax geschäftlich") : QStringLiteral("Fax");
    if (tel.hasType("iphone"))
        return QStringLiteral("iPhone");
    if (tel.hasType("cell"))
        return QStringLiteral("Mobil");
    if (home)
        return QStringLiteral("Privat");
    if (work)
        return QStringLiteral("Arbeit");
    if (tel.hasType("main-number") || tel.hasType("main"))
        return QStringLiteral("Haupt");
    if (tel.hasType("pager"))
        return QStringLiteral("Pager");
    if (tel.hasType("car"))
        return QStringLiteral("Auto");
    if (tel.hasType("other"))
        return QStringLiteral("Andere");
    return std::nullopt;
}

// Judges by the leading bytes, not by the type the card claims.
bool isImage(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n") || bytes.startsWith("GIF87a")
        || bytes.startsWith("GIF89a");
}

} // namespace

QList<VCard> VCard::parseAll(const QByteArray& data, const QString& sourceName)
{
    QList<VCard> cards;
    QList<Line> lines = logicalLines(physicalLines(data));
    int number = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isMarker(lines[i].text, "BEGIN"))
            continue;
        // Counts skipped cards as well, so the number in a message is the card's position in the
        // data.
        ++number;
        VCard card;
        QString problem;
        int depth = 1;
        qsizetype j = i + 1;
        for (; j < lines.size(); ++j) {
            const QByteArray& text = lines[j].text;
            if (isMarker(text, "BEGIN")) {
                ++depth;  // a card inside a card (2.1 AGENT): its lines are not ours
                continue;
            }
            if (isMarker(text, "END")) {
                if (--depth == 0)
                    break;
                continue;
            }
            if (depth > 1 || text.trimmed().isEmpty())
                continue;
            std::optional<VCardProperty> property = VCardProperty::parse(text);
            // A bad line condemns the card, but the scan goes on to its END so that the next card
            // is found. Only the first problem is reported. Its number counts the properties
            // accepted so far: after two good ones it says 3, with blank and nested lines left
            // out.
            if (!property) {
                if (problem.isEmpty())
                    problem = QStringLiteral("Zeile %1 ist keine gültige Angabe").arg(card.properties_.size() + 1);
                continue;
            }
            card.properties_.append(std::move(*property));
        }
        // The search for END has used up all lines, so no further card can follow.
        if (j == lines.size()) {
            Console::printLine(QStringLiteral("Kontaktkarte übersprungen (%1, Karte %2): END:VCARD fehlt").arg(sourceName).arg(number));
            break;
        }
        if (!problem.isEmpty()) {
            Console::printLine(QStringLiteral("Kontaktkarte übersprungen (%1, Karte %2): %3").arg(sourceName).arg(number).arg(problem));
        } else {
            // Taken from the raw data, folds and line ends included, because
            // VCardFolder::replace() finds the card in its file by exactly these bytes.
            card.original_ = data.mid(lines[i].begin, lines[j].end - lines[i].begin);
            cards.append(std::move(card));
        }
        // Continues behind this card's END; its nested cards are not read again as cards of their
        // own.
        i = j;
    }
    return cards;
}

// The properties end up as VERSION, PRODID, UID, FN, N, TEL, EMAIL: refreshFormattedName() runs
// last and puts FN in front of N.
VCard VCard::create(const QString& uid, const QString& givenName, const QString& familyName, const QString& number,
                    PhoneKind kind, const QString& email)
{
    VCard card;
    card.properties_ = {
        VCardProperty::text({}, "VERSION", {}, QStringLiteral("3.0")),
        VCardProperty::text({}, "PRODID", {}, QStringLiteral("-//ReziziRiza//ReziziRiza 1.0//DE")),
        VCardProperty::text({}, "UID", {}, uid),
    };
    card.setNames(givenName, familyName);
    if (!number.isEmpty())
        card.appendPhone(number, kind);
    if (!email.isEmpty())
        card.appendEmail(email);
    card.refreshFormattedName();
    if (card.formattedName().isEmpty()) {
        // FN is required; a card without names is called by its number or address.
        QString fallback = !number.isEmpty() ? number : email;
        // The index is valid here because refreshFormattedName() inserts an FN even when the name
        // is empty.
        card.properties_[card.indexOf("FN")] = VCardProperty::text({}, "FN", {}, fallback);
    }
    return card;
}

QByteArray VCard::serialized() const
{
    QByteArray out = "BEGIN:VCARD\r\n";
    for (const VCardProperty& property : properties_)
        out += property.serialized();
    out += "END:VCARD\r\n";
    return out;
}

qsizetype VCard::indexOf(const char* upperName) const
{
    for (qsizetype i = 0; i < properties_.size(); ++i) {
        if (properties_[i].is(upperName))
            return i;
    }
    return -1;
}

qsizetype VCard::lastIndexOf(const char* upperName) const
{
    for (qsizetype i = properties_.size() - 1; i >= 0; --i) {
        if (properties_[i].is(upperName))
            return i;
    }
    return -1;
}

// A card without VERSION is treated as 3.0, which also decides how new entries are written.
QByteArray VCard::version() const
{
    qsizetype i = indexOf("VERSION");
    return i < 0 ? QByteArray("3.0") : properties_[i].value.trimmed();
}

bool VCard::isVersion4() const
{
    return version().startsWith('4');
}

QString VCard::uid() const
{
    qsizetype i = indexOf("UID");
    return i < 0 ? QString() : properties_[i].text().trimmed();
}

QString VCard::formattedName() const
{
    qsizetype i = indexOf("FN");
    return i < 0 ? QString() : properties_[i].text();
}

// N holds the family name first and the given name second, so "Family;Given;;;" gives "Given". A
// value with a single component has no given name.
QString VCard::givenName() const
{
    qsizetype i = indexOf("N");
    QStringList parts = i < 0 ? QStringList() : properties_[i].components();
    return parts.size() > 1 ? parts[1] : QString();
}

QString VCard::familyName() const
{
    qsizetype i = indexOf("N");
    QStringList parts = i < 0 ? QStringList() : properties_[i].components();
    return parts.isEmpty() ? QString() : parts[0];
}

// Only the first component is the organisation; units may follow it.
QString VCard::organization() const
{
    qsizetype i = indexOf("ORG");
    QStringList parts = i < 0 ? QStringList() : properties_[i].components();
    return parts.isEmpty() ? QString() : parts[0];
}

QString VCard::note() const
{
    qsizetype i = indexOf("NOTE");
    return i < 0 ? QString() : properties_[i].text();
}

QList<VCard::Phone> VCard::phones() const
{
    QList<Phone> phones;
    for (qsizetype i = 0; i < properties_.size(); ++i) {
        const VCardProperty& tel = properties_[i];
        if (!tel.is("TEL"))
            continue;
        Phone phone;
        // This index is what setPhoneNumber() expects. It stays right while numbers are appended,
        // as these go behind the last TEL, but an FN inserted before it shifts it.
        phone.property = i;
        phone.number = tel.text();
        // "tel:123;ext=4" becomes "123": the scheme and the URI parameters are cut off.
        if (phone.number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive)) {
            phone.number = phone.number.mid(4);
            qsizetype parameters = phone.number.indexOf(u';');
            if (parameters >= 0)
                phone.number.truncate(parameters);
        }
        // A label belongs to a number through a shared group, as in item1.TEL and item1.X-ABLABEL.
        // The first label of the group decides and wins over the types; an empty one leaves the
        // choice to them.
        if (!tel.group.isEmpty()) {
            for (const VCardProperty& other : properties_) {
                if (other.is("X-ABLABEL") && other.group.compare(tel.group, Qt::CaseInsensitive) == 0) {
                    QString label = labelFromApple(other.text().trimmed());
                    if (!label.isEmpty())
                        phone.label = label;
                    break;
                }
            }
        }
        if (!phone.label)
            phone.label = labelFromTypes(tel);
        phones.append(phone);
    }
    return phones;
}

QStringList VCard::emails() const
{
    QStringList emails;
    for (const VCardProperty& property : properties_) {
        if (property.is("EMAIL"))
            emails.append(property.text().trimmed());
    }
    return emails;
}

std::optional<QByteArray> VCard::photo() const
{
    qsizetype i = indexOf("PHOTO");
    if (i < 0)
        return std::nullopt;
    // With the limit of 2097152 bytes the bound is 699050 * 4 + 4096 = 2800296 characters, the
    // extra leaving room for a "data:" head and blanks.
    const VCardProperty& photo = properties_[i];
    // Base64 needs 4 characters for 3 bytes; anything far bigger is not decoded at all.
    if (photo.value.size() > maxPhotoBytes() / 3 * 4 + 4096)
        return std::nullopt;
    QByteArray encoded;
    QByteArray value = photo.value.trimmed();
    // The picture comes either as a data URI or as a bare value whose ENCODING parameter says
    // base64; a link matches neither and gives no picture.
    if (value.startsWith("data:")) {
        qsizetype comma = value.indexOf(',');
        if (comma < 0 || !value.left(comma).contains(";base64"))
            return std::nullopt;
        encoded = value.mid(comma + 1);
    } else {
        QList<QByteArray> encoding = photo.parameter("ENCODING");
        if (encoding.isEmpty() || (encoding.first().toUpper() != "B" && encoding.first().toUpper() != "BASE64"))
            return std::nullopt;
        encoded = value;
    }
    // Unfolding removes one blank per line, so deeper indentation is still in the value and would
    // make the strict decoding fail.
    encoded.replace(' ', QByteArray()).replace('\t', QByteArray());
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // The size is checked again because the bound on the encoded text is looser than the limit.
    if (!decoded || decoded.decoded.size() > maxPhotoBytes() || !isImage(decoded.decoded))
        return std::nullopt;
    return decoded.decoded;
}

// A negative index appends, so callers can pass on a failed search.
void VCard::insertAt(qsizetype index, const VCardProperty& property)
{
    properties_.insert(index < 0 ? properties_.size() : index, property);
}

// Keeps the components after the first two: "Old;Name;Middle;Dr.;" set to New and Given becomes
// "New;Given;Middle;Dr.;".
void VCard::setNames(const QString& givenName, const QString& familyName)
{
    qsizetype i = indexOf("N");
    if (i < 0) {
        insertAt(-1, VCardProperty::structured({}, "N", {}, {familyName, givenName, QString(), QString(), QString()}));
        return;
    }
    QStringList parts = properties_[i].components();
    // A short N such as "Family" has one component; without the padding parts[1] would be out of
    // range.
    while (parts.size() < 5)
        parts.append(QString());
    parts[0] = familyName;
    parts[1] = givenName;
    const VCardProperty& old = properties_[i];
    properties_[i] = VCardProperty::structured(old.group, "N", old.parametersWithout({"ENCODING", "CHARSET"}), parts);
}

void VCard::setOrganization(const QString& organization)
{
    qsizetype i = indexOf("ORG");
    if (i < 0) {
        insertAt(-1, VCardProperty::structured({}, "ORG", {}, {organization}));
        return;
    }
    QStringList parts = properties_[i].components();
    parts[0] = organization;
    const VCardProperty& old = properties_[i];
    properties_[i] = VCardProperty::structured(old.group, "ORG", old.parametersWithout({"ENCODING", "CHARSET"}), parts);
}

// An index that names no TEL is ignored without a message. The group and the remaining parameters
// are kept, so the number keeps its label.
void VCard::setPhoneNumber(qsizetype property, const QString& number)
{
    if (property < 0 || property >= properties_.size() || !properties_[property].is("TEL"))
        return;
    const VCardProperty& old = properties_[property];
    // A tel: URI cannot hold the number as typed, so the entry becomes text again.
    properties_[property] = VCardProperty::text(old.group, "TEL", old.parametersWithout({"ENCODING", "CHARSET", "VALUE"}), number);
}

void VCard::appendPhone(const QString& number, PhoneKind kind)
{
    QByteArray type = kind == PhoneKind::mobile ? "CELL" : "HOME";
    if (isVersion4())
        type = type.toLower();
    // New numbers go right behind the last one, or to the end when there is none.
    qsizetype last = lastIndexOf("TEL");
    insertAt(last < 0 ? -1 : last + 1, VCardProperty::text({}, "TEL", {{"TYPE", {type}}}, number));
}

void VCard::appendEmail(const QString& address)
{
    QList<QByteArray> types = isVersion4() ? QList<QByteArray>{"home"} : QList<QByteArray>{"INTERNET", "HOME"};
    qsizetype last = lastIndexOf("EMAIL");
    insertAt(last < 0 ? -1 : last + 1, VCardProperty::text({}, "EMAIL", {{"TYPE", types}}, address));
}

// Inserts FN even when there is no name to put in it, which create() relies on; an existing FN is
// left alone in that case.
void VCard::refreshFormattedName()
{
    // Trimming removes the joining blank when one of the two names is empty.
    QString name = (givenName() + u' ' + familyName()).trimmed();
    if (name.isEmpty())
        name = organization().trimmed();
    qsizetype i = indexOf("FN");
    if (i < 0) {
        qsizetype n = indexOf("N");
        insertAt(n < 0 ? -1 : n, VCardProperty::text({}, "FN", {}, name));
        return;
    }
    if (name.isEmpty())
        return;
    const VCardProperty& old = properties_[i];
    properties_[i] = VCardProperty::text(old.group, "FN", old.parametersWithout({"ENCODING", "CHARSET"}), name);
}

} // namespace rz
