import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A row of the open callbacks: avatar, name and note (or when), "Zurückrufen" (not while a
// call exists, never for an anonymous caller) and "Erledigt"; a right click copies the
// number unless it is anonymous.
Item {
    id: callbackRow

    // {id, name, detail, number, initials, photo, anonymous}
    property var row
    property bool canCall: true

    signal callBack()
    signal done()

    implicitHeight: rowLayout.implicitHeight
    implicitWidth: rowLayout.implicitWidth

    CopyNumberMenu {
        anchors.fill: parent
        number: callbackRow.row.number
    }

    RowLayout {
        id: rowLayout
        anchors.fill: parent
        spacing: 8

        AvatarView {
            size: 26
            initials: AvatarInitials.of(callbackRow.row.initials)
            imageData: callbackRow.row.photo
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Label {
                text: callbackRow.row.name
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: callbackRow.row.detail
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        ToolButton {
            objectName: "callBackButton"
            enabled: callbackRow.canCall
            flat: true
            contentItem: SymbolIcon {
                symbol: "phone.fill"
                size: TextStyles.title3
                color: Theme.answerColor
                opacity: parent.enabled ? 1 : 0.35
            }
            ToolTip.visible: hovered
            ToolTip.text: "Zurückrufen"
            onClicked: callbackRow.callBack()
        }
        ToolButton {
            objectName: "doneButton"
            flat: true
            contentItem: SymbolIcon {
                symbol: "checkmark.circle"
                size: TextStyles.title3
                color: palette.windowText
            }
            ToolTip.visible: hovered
            ToolTip.text: "Erledigt"
            onClicked: callbackRow.done()
        }
    }
}
