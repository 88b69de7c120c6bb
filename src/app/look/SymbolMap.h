#pragma once

#include <QString>

#include <span>

namespace rz {

// The one table from the symbol names of the views ("phone.fill", "mic.slash.fill" …) to the
// glyphs of the Material Icons font that SymbolFont embeds.
class SymbolMap {
public:
    struct Entry {
        const char* symbol;    // the name the views use
        const char* material;  // the glyph's name in the font
        char16_t codepoint;
    };

    // Nothing for a name without a row.
    static const Entry* find(const QString& symbol);
    // The glyph as a one-character text; empty for a name without a row.
    static QString glyph(const QString& symbol);
    static std::span<const Entry> all();
};

} // namespace rz
