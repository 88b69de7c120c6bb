import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Testing

// Every symbol of the symbol map with its name, for a reviewer's eye.
ScreenshotTestCase {
    name: "SymbolScreenshots"

    Pane {
        id: sheet
        width: 1280
        padding: 12

        Flow {
            width: parent.width
            spacing: 6

            Repeater {
                model: Harness.symbolNames()

                Column {
                    required property string modelData
                    width: 150
                    spacing: 2

                    SymbolIcon {
                        symbol: parent.modelData
                        size: 28
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                    Label {
                        text: parent.modelData
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideMiddle
                        font.pixelSize: TextStyles.caption
                    }
                }
            }
        }
    }

    function test_symbols() {
        shoot(sheet, "symbole")
    }
}
