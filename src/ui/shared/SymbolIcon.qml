import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// A symbol by its name (symbol: "phone.fill"), drawn from the embedded symbol font in a square of
// `size` pixels. The colour is the palette's text colour unless the view gives one.
Label {
    id: icon

    property string symbol
    property real size: 16

    text: Symbols.glyph(symbol)
    font.family: Symbols.fontFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
