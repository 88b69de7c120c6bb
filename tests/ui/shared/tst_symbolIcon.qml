import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

RzTestCase {
    name: "SymbolIcon"

    SymbolIcon {
        id: icon
        symbol: "phone.fill"
        size: 24
    }

    function test_aMappedSymbolIsOneGlyphOfTheSymbolFont() {
        compare(icon.text.length, 1)
        compare(icon.text, Symbols.glyph("phone.fill"))
        compare(icon.font.family, Symbols.fontFamily)
        verify(Symbols.fontFamily !== "")
        compare(icon.width, 24)
    }

    function test_anUnknownNameDrawsNothingAndWarns() {
        TestWarnings.expect("Symbol ohne Zeichen in der Symboltabelle: kein.symbol")
        icon.symbol = "kein.symbol"
        compare(icon.text, "")
        icon.symbol = "phone.fill"
    }
}
