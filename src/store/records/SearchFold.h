#pragma once

#include <QString>
#include <QStringView>

namespace rz {

// Texts as a case-insensitive search compares them: Unicode case folding, with "ß" and "ẞ"
// as "ss", since German readers take "Straße" and "STRASSE" for the same word. Accents stay:
// "u" never finds "ü".
class SearchFold {
public:
    static QString folded(QStringView text);
    // Whether `text` contains `search`, both compared folded.
    static bool contains(QStringView text, QStringView search) { return folded(text).contains(folded(search)); }
};

} // namespace rz
