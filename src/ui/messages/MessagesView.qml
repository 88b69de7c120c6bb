import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Messages

// The messages page: the voice messages this computer's answering machine recorded and,
// while the router's messages are read, those of the router's answering machine, both
// searched with the sidebar's text. MessagesPage holds the page's state and does the work;
// this file lays it out. Leaving the page stops what plays.
Page {
    id: view

    // The sidebar's search text, as typed.
    property string search

    readonly property bool showBox: FritzBox.enabled && FritzBox.useMessages
    readonly property bool callIdle: Phone.state === PhoneCallState.Kind.idle

    title: "Nachrichten"
    background: null

    MessagesPage {
        id: page
        objectName: "messagesPage"
        store: Store
        fritz: FritzBox
        phone: Phone
        search: view.search
    }

    // The page object stops its player when it goes with the page.
    StackView.onDeactivating: page.leave()

    // Both sections as one list: rows are made only while they are in sight.
    MessageRows {
        id: rows
        voiceMessages: page.voiceMessages
        boxMessages: page.boxMessages
        showBox: view.showBox
    }

    MessageList {
        id: list
        objectName: "messageList"
        anchors.fill: parent
        clip: true
        page: page
        showBox: view.showBox
        callIdle: view.callIdle
        boxCount: rows.boxCount
        model: rows
        reuseItems: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        topMargin: 4
        bottomMargin: 4

        onVoiceMenuRequested: (item, x, y, row) => {
            voiceMenu.messageId = row.id
            voiceMenu.number = row.number
            voiceMenu.hasTranscript = row.hasTranscript
            voiceMenu.transcribing = row.transcribing
            voiceMenu.popup(item, x, y)
        }
        onBoxMenuRequested: (item, x, y, row) => {
            boxMenu.messageId = row.id
            boxMenu.number = row.number
            boxMenu.isNew = row.isNew
            boxMenu.popup(item, x, y)
        }

        header: Item {
            readonly property MessageList messageList: parent ? parent.parent as MessageList : null
            readonly property bool shown: messageList !== null && messageList.showBox
            visible: shown
            width: messageList ? messageList.width : 0
            height: shown ? voiceHeader.implicitHeight + 12 : 0
            Label {
                id: voiceHeader
                leftPadding: 16
                topPadding: 6
                text: "Am Computer aufgenommen"
                font.pixelSize: TextStyles.caption
                font.bold: true
                color: palette.placeholderText
            }
        }

        // The router's header above its first row; the voice section has none here.
        section.property: "section"
        section.delegate: Item {
            id: sectionHeader
            required property string section
            readonly property MessageList messageList: parent ? parent.parent as MessageList : null
            width: messageList ? messageList.width : 0
            height: section === "box" ? boxHeader.implicitHeight : 0
            BoxSectionHeader {
                id: boxHeader
                objectName: "boxHeader"
                visible: sectionHeader.section === "box"
                width: parent.width
            }
        }

        delegate: MessageRow {
            id: messageRow
            required property var model
            readonly property bool inBox: model.section === "box"
            readonly property string messageId: model.id
            readonly property string number: model.number
            readonly property MessageList messageList: ListView.view as MessageList
            readonly property MessagesPage messages: messageList ? messageList.page : null

            objectName: inBox ? "boxRow" : "voiceRow"
            width: messageList ? messageList.width : 0
            title: !inBox ? model.title : messages ? messages.boxTitle(messageId) : ""
            details: !messages ? "" : inBox ? messages.boxDetails(messageId) : messages.voiceDetails(messageId)
            isNew: model.isNew
            loading: model.loading
            transcribing: model.transcribing
            transcript: model.transcript
            hasTranscript: model.hasTranscript
            playing: messages !== null && messages.playingFile !== ""
                     && (inBox ? messages.boxPlayingId === messageId : messages.playingFile === String(model.fileUrl))
            progress: playing ? messages.progress : 0
            showEmail: !inBox
            callBackEnabled: (inBox ? !Store.isAnonymous(number) : number !== "Unbekannt")
                             && messageList !== null && messageList.callIdle
            onPlayRequested: inBox ? messages.playBox(messageId) : messages.play(messageId)
            onEmailRequested: messages.email(messageId)
            onCallBackRequested: Phone.dial(number)
            onMenuRequested: (x, y) => {
                if (inBox)
                    messageList.boxMenuRequested(messageRow, x, y, { id: messageId, number: number, isNew: isNew })
                else
                    messageList.voiceMenuRequested(messageRow, x, y, {
                        id: messageId, number: number, hasTranscript: hasTranscript, transcribing: transcribing
                    })
            }
        }

        // With no router row to carry it, the router's header and its one line close the list.
        footer: BoxMessageSection {
            readonly property MessageList messageList: parent ? parent.parent as MessageList : null
            width: messageList ? messageList.width : 0
            readonly property bool shown: messageList !== null && messageList.showBox && messageList.boxCount === 0
            visible: shown
            height: shown ? implicitHeight : 0
        }
    }

    EmptyStateView {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: list.count === 0 && !view.showBox
        symbol: "recordingtape"
        title: "Keine Nachrichten"
        description: "Hier erscheinen Nachrichten, die Anrufer nach deiner Ansage hinterlassen. Einrichten unter Einstellungen → Ansagen & Anrufbeantworter."
    }

    FittedMenu {
        id: voiceMenu
        objectName: "voiceMenu"
        property string messageId
        property string number
        property bool hasTranscript
        property bool transcribing

        MenuItem { objectName: "menuPlay"; text: "Abspielen"; onTriggered: page.play(voiceMenu.messageId) }
        MenuItem {
            objectName: "menuCallBack"
            text: "Zurückrufen"
            enabled: voiceMenu.number !== "Unbekannt"
            onTriggered: Phone.dial(voiceMenu.number)
        }
        MenuItem {
            objectName: "menuCopyNumber"
            text: "Nummer kopieren"
            enabled: !Store.isAnonymous(voiceMenu.number)
            onTriggered: NumberCopy.copy(voiceMenu.number)
        }
        MenuItem { objectName: "menuEmail"; text: "Per E-Mail weitergeben …"; onTriggered: page.email(voiceMenu.messageId) }
        MenuItem {
            objectName: "menuTranscribe"
            text: voiceMenu.hasTranscript ? "Text neu erkennen" : "In Text umschreiben"
            enabled: !voiceMenu.transcribing
            onTriggered: Phone.transcribeMessage(voiceMenu.messageId)
        }
        MenuItem {
            objectName: "menuCopyText"
            text: "Text kopieren"
            visible: voiceMenu.hasTranscript
            height: visible ? implicitHeight : 0
            onTriggered: page.copyTranscript(voiceMenu.messageId)
        }
        MenuItem {
            objectName: "menuReveal"
            text: "Im Dateimanager zeigen"
            onTriggered: page.showInFileManager(voiceMenu.messageId)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "menuDelete"
            text: "Löschen"
            palette.windowText: SystemColors.red
            onTriggered: page.deleteVoiceMessage(voiceMenu.messageId)
        }
    }

    FittedMenu {
        id: boxMenu
        objectName: "boxMenu"
        property string messageId
        property string number
        property bool isNew

        MenuItem { objectName: "boxMenuPlay"; text: "Abspielen"; onTriggered: page.playBox(boxMenu.messageId) }
        MenuItem {
            objectName: "boxMenuCallBack"
            text: "Zurückrufen"
            enabled: !Store.isAnonymous(boxMenu.number)
            onTriggered: Phone.dial(boxMenu.number)
        }
        MenuItem {
            objectName: "boxMenuCopyNumber"
            text: "Nummer kopieren"
            enabled: !Store.isAnonymous(boxMenu.number)
            onTriggered: NumberCopy.copy(boxMenu.number)
        }
        MenuItem {
            objectName: "boxMenuHeard"
            text: "Als gehört markieren"
            visible: boxMenu.isNew
            height: visible ? implicitHeight : 0
            onTriggered: page.markBoxHeard(boxMenu.messageId)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "boxMenuDelete"
            text: "In der FRITZ!Box löschen …"
            palette.windowText: SystemColors.red
            onTriggered: page.askDeleteBox(boxMenu.messageId)
        }
    }

    ConfirmationDialog {
        id: deleteConfirmation
        objectName: "deleteConfirmation"
        title: "Nachricht in der FRITZ!Box löschen?"
        message: "Die Nachricht wird auf dem Anrufbeantworter der FRITZ!Box endgültig gelöscht."
        confirmText: "Löschen"
        onConfirmed: page.confirmDeleteBox()
        onCancelled: page.cancelDeleteBox()
        onClosed: page.cancelDeleteBox()
    }

    AlertDialog {
        id: alert
        objectName: "alert"
        title: "Hinweis"
        message: page.boxError
        onClosed: page.clearBoxError()
    }

    Connections {
        target: page
        function onConfirmDeleteIdChanged() {
            if (page.confirmDeleteId !== "")
                deleteConfirmation.open()
        }
        function onBoxErrorChanged() {
            if (page.boxError !== "")
                alert.open()
        }
    }
}
