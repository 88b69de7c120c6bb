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

    VoiceMessageList {
        id: list
        objectName: "voiceList"
        anchors.fill: parent
        clip: true
        page: page
        showBox: view.showBox
        callIdle: view.callIdle
        model: page.voiceMessages
        reuseItems: true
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

        header: Label {
            readonly property VoiceMessageList voiceList: parent ? parent.parent as VoiceMessageList : null
            visible: voiceList !== null && voiceList.showBox
            height: visible ? implicitHeight + 12 : 0
            leftPadding: 16
            topPadding: 6
            text: "Am Computer aufgenommen"
            font.pixelSize: TextStyles.caption
            font.bold: true
            color: palette.placeholderText
        }

        delegate: MessageRow {
            id: voiceRow
            required property var model
            readonly property string messageId: model.id
            readonly property string number: model.number
            readonly property VoiceMessageList voiceList: ListView.view as VoiceMessageList
            readonly property MessagesPage messages: voiceList ? voiceList.page : null

            objectName: "voiceRow"
            width: voiceList ? voiceList.width : 0
            title: model.title
            isNew: model.isNew
            transcribing: model.transcribing
            transcript: model.transcript
            hasTranscript: model.hasTranscript
            details: messages ? messages.voiceDetails(messageId) : ""
            playing: messages !== null && messages.playingFile !== ""
                     && messages.playingFile === String(model.fileUrl)
            progress: playing ? messages.progress : 0
            showEmail: true
            callBackEnabled: number !== "Unbekannt" && voiceList !== null && voiceList.callIdle
            onPlayRequested: messages.play(messageId)
            onEmailRequested: messages.email(messageId)
            onCallBackRequested: Phone.dial(number)
            onMenuRequested: (x, y) => voiceList.voiceMenuRequested(voiceRow, x, y, {
                id: messageId, number: number, hasTranscript: hasTranscript, transcribing: transcribing
            })
        }

        footer: BoxMessageSection {
            readonly property VoiceMessageList voiceList: parent ? parent.parent as VoiceMessageList : null
            width: voiceList ? voiceList.width : 0
            visible: voiceList !== null && voiceList.showBox
            height: visible ? implicitHeight : 0
            page: voiceList ? voiceList.page : null
            callIdle: voiceList !== null && voiceList.callIdle
            onMenuRequested: (item, x, y, row) => voiceList.boxMenuRequested(item, x, y, row)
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

    Menu {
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

    Menu {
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
