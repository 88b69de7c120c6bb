import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Settings

// A page's symbol in white on a small rounded square in the page's colour, with a gentle
// gradient from top to bottom: the symbol is half the square's edge, the corners a quarter of
// it. Another tile (the wizard's row) sets `symbol` and `tint` itself.
Rectangle {
    id: icon

    property int page: SettingsPage.Value.phone
    property real size: 28
    property string symbol: SettingsPages.symbol(page)
    property color tint: SettingsPages.color(page)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size * 0.24
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.lighter(icon.tint, 1.15) }
        GradientStop { position: 1; color: icon.tint }
    }
    Accessible.ignored: true

    SymbolIcon {
        objectName: "symbol"
        anchors.centerIn: parent
        symbol: icon.symbol
        size: icon.size * 0.5
        color: "white"
        font.weight: Font.DemiBold
    }
}
