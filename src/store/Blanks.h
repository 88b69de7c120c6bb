#pragma once

#include <QString>

namespace rz {

// Blanks are spaces and tabs: the Unicode space separators and the horizontal tab. Line
// breaks are not blanks, so names and numbers keep them.
class Blanks {
public:
    static bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }
    static QString trim(const QString& text);
    // Trims every kind of white space and line break (used for memos).
    static QString trimWhitespaceAndNewlines(const QString& text);
};

} // namespace rz
