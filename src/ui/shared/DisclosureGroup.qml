import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A title with a chevron that folds its content in and out (folded to begin with); the
// content is given as children.
ColumnLayout {
    id: group

    property string title
    property bool expanded: false
    default property alias content: contentColumn.data

    spacing: 6

    AbstractButton {
        id: header
        objectName: "disclosureHeader"
        Layout.fillWidth: true
        implicitHeight: contentItem.implicitHeight + 4
        onClicked: group.expanded = !group.expanded
        Accessible.name: group.title

        contentItem: RowLayout {
            spacing: 4

            SymbolIcon {
                symbol: "chevron.right"
                size: 16
                rotation: group.expanded ? 90 : 0
            }
            Label {
                text: group.title
                font.bold: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
    ColumnLayout {
        id: contentColumn
        visible: group.expanded
        spacing: 6
        Layout.fillWidth: true
        Layout.leftMargin: 20
    }
}
