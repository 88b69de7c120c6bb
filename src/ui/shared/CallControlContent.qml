import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// The content of a call button by design: symbol and title side by side (classic, capsules,
// outline), stacked (tiles, large), the symbol in a 54-point circle above a small title
// (circles), or the symbol alone (minimal). Titles stay on one line and shrink to 70 % (75 %
// for classic), centred on their line, before they are cut. Only the arrangement of the
// current design is made: a page of previews (the design page draws 28 buttons) would
// otherwise lay out every title four times over.
Item {
    id: content

    property int design: ButtonDesign.Value.classic
    property string title
    property string systemImage
    property color color: Theme.accentColor
    property bool prominent: false
    property bool active: false

    readonly property color primary: palette.buttonText
    // Symbol and title colour of every design but circles.
    readonly property color foreground: {
        switch (design) {
        case ButtonDesign.Value.capsules:
            return prominent ? "white" : color
        case ButtonDesign.Value.outline:
            return prominent || active ? color : primary
        }
        return prominent ? "white" : (active ? color : primary)
    }
    readonly property bool sideBySide: design === ButtonDesign.Value.classic || design === ButtonDesign.Value.capsules
                                       || design === ButtonDesign.Value.outline
    readonly property bool stacked: design === ButtonDesign.Value.tiles || design === ButtonDesign.Value.large
    readonly property Item arranged: arrangement.item as Item

    implicitWidth: design === ButtonDesign.Value.minimal || !arranged ? 44 : arranged.implicitWidth
    implicitHeight: design === ButtonDesign.Value.minimal || !arranged ? 44 : arranged.implicitHeight

    // Sized by its arrangement, centred in the button.
    Loader {
        id: arrangement
        anchors.centerIn: parent
        sourceComponent: content.sideBySide ? sideBySideArrangement
                         : content.stacked ? stackedArrangement
                         : content.design === ButtonDesign.Value.circles ? circlesArrangement : minimalArrangement
    }

    // The arrangements read the button's properties by its id; they are made only by the
    // Loader above, inside this file's context.
    // qmllint disable unqualified
    Component {
        id: sideBySideArrangement

        RowLayout {
            width: Math.min(implicitWidth, content.width)
            spacing: 6

            SymbolIcon {
                symbol: content.systemImage
                size: content.design === ButtonDesign.Value.classic ? TextStyles.body + 2 : TextStyles.callout + 2
                color: content.foreground
            }
            Label {
                objectName: "title"
                text: content.title
                color: content.foreground
                font.pixelSize: content.design === ButtonDesign.Value.classic ? TextStyles.body : TextStyles.callout
                font.weight: content.design === ButtonDesign.Value.classic ? Font.Normal : Font.Medium
                fontSizeMode: Text.HorizontalFit
                // A shrunk title stays in the middle of the line it was given.
                verticalAlignment: Text.AlignVCenter
                minimumPixelSize: Math.floor(font.pixelSize * (content.design === ButtonDesign.Value.classic ? 0.75 : 0.7))
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
    }

    Component {
        id: stackedArrangement

        ColumnLayout {
            width: content.width
            spacing: 4

            SymbolIcon {
                symbol: content.systemImage
                size: content.design === ButtonDesign.Value.large ? TextStyles.title : TextStyles.title3 + 2
                color: content.foreground
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: content.title
                color: content.foreground
                font.pixelSize: content.design === ButtonDesign.Value.large ? TextStyles.callout : TextStyles.caption
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                // A shrunk title stays in the middle of the line it was given.
                verticalAlignment: Text.AlignVCenter
                minimumPixelSize: Math.floor(font.pixelSize * 0.7)
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
    }

    Component {
        id: circlesArrangement

        ColumnLayout {
            width: content.width
            spacing: 5

            Rectangle {
                objectName: "circle"
                implicitWidth: 54
                implicitHeight: 54
                radius: 27
                color: content.prominent ? content.color : Qt.alpha(content.color, content.active ? 0.3 : 0.16)
                Layout.alignment: Qt.AlignHCenter

                SymbolIcon {
                    objectName: "circleSymbol"
                    anchors.centerIn: parent
                    symbol: content.systemImage
                    size: TextStyles.title2 + 4
                    color: content.prominent ? "white" : (content.active ? content.color : content.primary)
                }
            }
            Label {
                text: content.title
                font.pixelSize: TextStyles.caption
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                // A shrunk title stays in the middle of the line it was given.
                verticalAlignment: Text.AlignVCenter
                minimumPixelSize: Math.floor(font.pixelSize * 0.7)
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
    }

    Component {
        id: minimalArrangement

        SymbolIcon {
            objectName: "minimalSymbol"
            symbol: content.systemImage
            size: TextStyles.title2 + 4
            color: content.foreground
        }
    }
    // qmllint enable unqualified
}
