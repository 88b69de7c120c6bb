/*
 * Decides what a typed text leads to and leaves the dialling and the error display to the caller.
 */
#include "ui/overview/QuickDial.h"

namespace rz {

QString QuickDial::trimmed(const QString& text)
{
    // Blanks inside stay: " 030 12" becomes "030 12". Blanks alone give an empty text.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QuickDial::Outcome QuickDial::resolve(const QString& text, bool idle, const QList<Contact>& contacts, bool byName,
                                      const QLocale& locale)
{
    const QString input = trimmed(text);
    // Blank comes before busy, so an empty field during a call is still `nothing`.
    if (input.isEmpty())
        return {};
    if (!idle)
        return {Kind::busy, {}, {}};
    const bool hasLetter = std::any_of(input.begin(), input.end(), [](QChar c) { return c.isLetter(); });
    if (!byName || !hasLetter)
        return {Kind::dial, input, {}};
    const QString wanted = locale.toLower(input);
    // The first match wins: "anna" picks Joanna Berg if she stands before Anna Klein.
    for (const Contact& contact : contacts) {
        QString name = (contact.firstName + u' ' + contact.lastName).trimmed();
        if (name.isEmpty())
            name = contact.phone;
        if (locale.toLower(name).contains(wanted))
            return {Kind::dial, contact.phone, {}};
    }
    return {Kind::noMatch, {}, QStringLiteral("Kein Kontakt mit dem Namen „") + input + QStringLiteral("“ gefunden.")};
}

} // namespace rz
