/*
 * Passes font and glyph lookups on to SymbolFont and SymbolMap; an empty name returns an empty
 * string before the lookup and so causes no warning.
 */
#include "Symbols.h"

#include "app/look/SymbolFont.h"
#include "app/look/SymbolMap.h"

namespace rz {

QString Symbols::fontFamily() const
{
    return SymbolFont::family();
}

QString Symbols::glyph(const QString& symbol) const
{
    if (symbol.isEmpty())
        return {};
    const QString glyph = SymbolMap::glyph(symbol);
    if (glyph.isEmpty())
        qWarning("Symbol ohne Zeichen in der Symboltabelle: %s", qPrintable(symbol));
    return glyph;
}

} // namespace rz
