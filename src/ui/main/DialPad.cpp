/*
 * Runs the dial field: its text, the suggestions for it and what happens on submit. Every edit
 * goes through setNumber() to refresh(), which decides by isNameSearch() whether the text is a
 * name or a number and searches the contacts accordingly. The search uses an index of folded names
 * and digits that is thrown away when the contacts change and rebuilt at the next search. submit()
 * makes the same choice between name and number and hands over to Dialler or reports that nobody
 * was found.
 */
#include "DialPad.h"

#include "Dialler.h"
#include "DialSuggestions.h"
#include "store/records/Blanks.h"
#include "store/records/SearchFold.h"
#include "ui/shared/CallModeTitles.h"
#include "ui/shared/SharedObjects.h"

#include <QTextBoundaryFinder>

namespace rz {

namespace {

constexpr qsizetype maxSuggestions = 4;
// A name longer than this is cut short in the not-found text, so the alert stays readable.
constexpr qsizetype longestQuotedName = 80;

QString digitsOf(QStringView text)
{
    QString digits;
    // Keeps ASCII digits only, so differently written numbers compare alike: "+49 (30) 12" becomes
    // "493012".
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

} // namespace

DialPad::DialPad(QObject* parent)
    : QObject(parent)
    , suggestions_(new DialSuggestions(this))
{
    setSources(SharedObjects::get().store, SharedObjects::get().phone);
}

DialPad::~DialPad() = default;

void DialPad::setSources(PhoneStore* store, PhoneController* phone)
{
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    store_ = store;
    phone_ = phone;
    // The suggestions get the new book before contactsChanged() below refills them from it.
    suggestions_->setBook(store ? store->contactBook() : nullptr);
    if (store)
        connections_.append(connect(store->contactBook(), &ContactBook::namesChanged, this, &DialPad::contactsChanged));
    if (phone)
        connections_.append(connect(phone, &PhoneController::modeChanged, this, &DialPad::modeCaptionChanged));
    // Both are needed without waiting for a signal, since caption and index still stem from the
    // previous sources.
    emit modeCaptionChanged();
    contactsChanged();
}

void DialPad::setNumber(const QString& number)
{
    if (number == number_)
        return;
    number_ = number;
    emit numberChanged();
    refresh();
}

QString DialPad::trimmedNumber() const
{
    return Blanks::trimWhitespaceAndNewlines(number_);
}

const QList<Contact>& DialPad::suggestedContacts() const
{
    return suggestions_->contacts();
}

QString DialPad::modeCaption() const
{
    return phone_ ? CallModeTitles::title(phone_->mode()) : QString();
}

QStringList DialPad::keys()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
            QStringLiteral("9"), QStringLiteral("*"), QStringLiteral("0"), QStringLiteral("#")};
}

void DialPad::contactsChanged()
{
    // Only drops the index; entries() rebuilds it when a search needs it, so changes that come
    // with an empty field cost no rebuild.
    indexed_ = false;
    entries_.clear();
    refresh();
}

const QList<DialPad::Entry>& DialPad::entries()
{
    // Entry i belongs to contact i of allContacts(), and refresh() relies on that to get from a
    // hit back to its contact. An order or filter of its own here would suggest the wrong people.
    if (!indexed_ && store_) {
        const QList<Contact>& all = store_->allContacts();
        entries_.clear();
        entries_.reserve(all.size());
        for (const Contact& contact : all)
            entries_.append({SearchFold::folded(contact.displayName()), digitsOf(contact.phone)});
        indexed_ = true;
    }
    return entries_;
}

// The suggestions and whether the number can be saved, after every change of the text or of
// the contacts.
void DialPad::refresh()
{
    const QString query = trimmedNumber();
    QList<Contact> found;
    if (store_ && !query.isEmpty()) {
        const bool byName = isNameSearch(query);
        const QString wanted = byName ? SearchFold::folded(query) : digitsOf(query);
        // A text such as "*#" has no digits, and an empty string is contained in every entry, so
        // without this check it would suggest the first four contacts.
        if (!wanted.isEmpty()) {
            const QList<Entry>& index = entries();
            const QList<Contact>& all = store_->allContacts();
            // Stops at the fourth hit; the suggestions are the first matches in the order of the
            // contacts, not the best ones.
            for (qsizetype i = 0; i < index.size() && found.size() < maxSuggestions; ++i) {
                const Entry& entry = index.at(i);
                if ((byName ? entry.foldedName : entry.digits).contains(wanted))
                    found.append(all.at(i));
            }
        }
    }
    // An empty field or a number without a match is not reported as not found; only a text with a
    // letter is.
    const bool notFound = found.isEmpty() && isNameSearch(query);
    // Compared before assign() replaces the old suggestions, otherwise the difference could no
    // longer be seen.
    const bool changed = found != suggestions_->contacts() || notFound != showsNotFound_;
    suggestions_->assign(found, isNameSearch(query));
    showsNotFound_ = notFound;
    if (changed)
        emit suggestionsChanged();

    // Only a number that has no contact yet can be saved; a name or an empty field cannot.
    const bool canSave = store_ && !query.isEmpty() && !isNameSearch(query) && !store_->contactBook()->contact(query);
    if (canSave != canSaveAsContact_) {
        canSaveAsContact_ = canSave;
        emit canSaveAsContactChanged();
    }
}

void DialPad::pressKey(const QString& key)
{
    setNumber(number_ + key);
}

void DialPad::deleteLast()
{
    setNumber(withoutLastCharacter(number_));
}

void DialPad::clear()
{
    setNumber(QString());
}

void DialPad::submit()
{
    const QString query = trimmedNumber();
    if (query.isEmpty())
        return;
    if (!isNameSearch(query)) {
        // A number is dialled as typed, never a suggestion.
        Dialler::dial(query);
        return;
    }
    // For a name the first suggestion is called. Only when there is none does the message appear,
    // and it needs the phone to carry it.
    if (!suggestedContacts().isEmpty())
        Dialler::dial(suggestedContacts().constFirst().phone);
    else if (phone_)
        phone_->setLastErrorText(notFoundText(query));
}

void DialPad::dialSuggestion(int row)
{
    // Rows outside the current suggestions are ignored.
    if (row >= 0 && row < suggestedContacts().size())
        Dialler::dial(suggestedContacts().at(row).phone);
}

bool DialPad::isNameSearch(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text.at(i).unicode();
        // Letters beyond the first 65536 code points take two UTF-16 units. They are joined before
        // the test, as neither half is a letter by itself.
        if (QChar::isHighSurrogate(point) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (QChar::isLetter(point))
            return true;
    }
    return false;
}

QString DialPad::withoutLastCharacter(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Goes back by a whole visible character, so a letter with a combining accent, or an emoji of
    // several code points, disappears with one press.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    return text.left(start > 0 ? start : 0);
}

QString DialPad::notFoundText(const QString& name)
{
    QString shown = name;
    if (shown.size() > longestQuotedName) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
        finder.setPosition(longestQuotedName);
        // If position 80 lies inside a visible character, the cut moves back to its start. Should
        // that leave nothing, because one cluster fills all 80 units, the text is cut hard at 80.
        const qsizetype cut = finder.isAtBoundary() ? longestQuotedName : finder.toPreviousBoundary();
        shown = shown.left(cut > 0 ? cut : longestQuotedName) + u'…';
    }
    return QStringLiteral("Kein Kontakt mit dem Namen „") + shown + QStringLiteral("“ gefunden.");
}

} // namespace rz
