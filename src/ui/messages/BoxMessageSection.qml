import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Messages

// The router's answering machine on the messages page: its header with the spinner and
// "Neu laden", a line in place of an empty list, and one row per message the search keeps.
Column {
    id: section

    property MessagesPage page
    property bool callIdle

    // x and y in `item`; `row` holds what the row showed.
    signal menuRequested(Item item, real x, real y, var row)

    Item {
        width: section.width
        height: 36
        Label {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "FRITZ!Box-Anrufbeantworter"
            font.pixelSize: TextStyles.caption
            font.bold: true
            color: section.palette.placeholderText
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            BusyIndicator {
                objectName: "syncSpinner"
                width: 18
                height: 18
                running: FritzBox.isSyncing
                visible: FritzBox.isSyncing
            }
            ToolButton {
                id: reload
                objectName: "reloadButton"
                flat: true
                enabled: !FritzBox.isSyncing
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Neu laden"
                Accessible.name: ToolTip.text
                onClicked: FritzBox.refresh()
                contentItem: SymbolIcon {
                    symbol: "arrow.clockwise"
                    size: 14
                    color: reload.palette.buttonText
                }
            }
        }
    }
    Label {
        objectName: "boxEmptyLine"
        visible: section.page !== null && section.page.boxMessages !== null && section.page.boxMessages.count === 0
        x: 16
        width: section.width - 32
        wrapMode: Text.Wrap
        color: section.palette.placeholderText
        text: FritzBox.isSyncing ? "Wird geladen …"
            : FritzBox.hasLastError ? FritzBox.lastError
            : "Keine Nachrichten auf dem FRITZ!Box-Anrufbeantworter."
    }
    Repeater {
        model: section.page ? section.page.boxMessages : null
        delegate: MessageRow {
            id: boxRow
            required property var model
            readonly property string messageId: model.id
            readonly property string number: model.number
            readonly property BoxMessageSection box: parent as BoxMessageSection
            readonly property MessagesPage messages: box ? box.page : null

            objectName: "boxRow"
            width: box ? box.width : 0
            title: messages ? messages.boxTitle(messageId) : ""
            details: messages ? messages.boxDetails(messageId) : ""
            isNew: model.isNew
            loading: model.loading
            playing: messages !== null && messages.boxPlayingId === messageId && messages.playingFile !== ""
            progress: playing ? messages.progress : 0
            showEmail: false
            callBackEnabled: !Store.isAnonymous(number) && box !== null && box.callIdle
            onPlayRequested: messages.playBox(messageId)
            onCallBackRequested: Phone.dial(number)
            onMenuRequested: (x, y) => box.menuRequested(boxRow, x, y, { id: messageId, number: number, isNew: isNew })
        }
    }
}
