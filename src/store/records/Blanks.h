#pragma once

#include <QString>
#include <QStringView>

namespace rz {

// Blanks are spaces and tabs: the Unicode space separators and the horizontal tab. Line
// breaks are not blanks, so names and numbers keep them.
class Blanks {
public:
    static bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }
    // The text without blanks at either end, as a view into it: nothing is copied.
    static QStringView trimmed(QStringView text);
    static QString trim(const QString& text);
    // Trims every kind of white space and line break (used for memos).
    static QString trimWhitespaceAndNewlines(const QString& text);
};

} // namespace rz
