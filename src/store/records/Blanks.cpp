#include "store/records/Blanks.h"

namespace rz {

namespace {

// The text between the characters `outer` takes at either end.
template <typename Outer>
QStringView withoutEnds(QStringView text, Outer outer)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && outer(text.at(begin)))
        ++begin;
    while (end > begin && outer(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// The part as a string of its own; the text itself, shared, when nothing was cut.
QString asString(const QString& text, QStringView part)
{
    return part.size() == text.size() ? text : part.toString();
}

bool isWhitespaceOrNewline(QChar c)
{
    return c.isSpace() || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

} // namespace

QStringView Blanks::trimmed(QStringView text)
{
    return withoutEnds(text, isBlank);
}

QString Blanks::trim(const QString& text)
{
    return asString(text, trimmed(text));
}

QString Blanks::trimWhitespaceAndNewlines(const QString& text)
{
    return asString(text, withoutEnds(text, isWhitespaceOrNewline));
}

} // namespace rz
