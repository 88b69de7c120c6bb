/*
 * Trims text from both ends by moving two indices inwards and copying what lies between them.
 */
#include "store/Blanks.h"

namespace rz {

QString Blanks::trim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    // Stopping at begin keeps all-blank text from running past the front; it gives an empty
    // string.
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString Blanks::trimWhitespaceAndNewlines(const QString& text)
{
    auto isSpace = [](QChar c) {
        return c.isSpace() || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace rz
