import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Overview

// The content of the tray's panel, 300 wide: the program and the line's state (or the call
// mode), the current call with its controls, a quick dial for a number, the notices of
// missed calls and new messages, the first favourites, the latest calls and the window,
// settings and quit buttons. The actions that take a call bring the main window forward
// first (TrayPanelModel); "Beenden" is the shell's (quitRequested).
Rectangle {
    id: panel

    readonly property alias model: tray
    readonly property bool idle: Phone.call.state === PhoneCallState.Kind.idle
    readonly property bool ringing: Phone.call.state === PhoneCallState.Kind.ringing

    signal quitRequested()

    width: 300
    implicitHeight: column.implicitHeight + 28
    color: palette.window

    TrayPanelModel {
        id: tray
    }

    function dialQuick() {
        if (tray.dialQuick(quickField.text))
            quickField.text = ""
    }

    function sectionTitle(text) {
        return text.toUpperCase()
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: panel.width - 28
        spacing: 12

        // Header.
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            SymbolIcon {
                symbol: "phone.circle.fill"
                size: TextStyles.title2 + 4
                color: Theme.accentColor
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label {
                    text: "ReziziRiza"
                    font.pixelSize: TextStyles.body
                    font.bold: true
                }
                RegistrationBadge {
                    objectName: "registration"
                    visible: Phone.mode === CallMode.Value.sip
                    state: Phone.registration
                    message: Phone.registrationMessage
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "modeTitle"
                    visible: Phone.mode !== CallMode.Value.sip
                    text: CallModeTitles.titleOf(Phone.mode)
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                }
            }
        }

        // The current call.
        ColumnLayout {
            objectName: "activeCall"
            visible: !panel.idle
            spacing: 8
            Layout.fillWidth: true

            // Selectable and copied with Strg+C, besides the copy menu.
            SelectableText {
                objectName: "caller"
                text: Phone.call.name !== "" ? Phone.call.name : Phone.call.number
                pixelSize: TextStyles.title3
                font.bold: true
                horizontalAlignment: TextEdit.AlignLeft
                Layout.fillWidth: true
                CopyNumberMenu {
                    anchors.fill: parent
                    number: Phone.call.number
                }
            }
            SymbolLabel {
                visible: Phone.call.announcementStatus !== ""
                symbol: "waveform"
                text: Phone.call.announcementStatus
                pixelSize: TextStyles.caption
                color: SystemColors.orange
                Layout.fillWidth: true
            }
            RowLayout {
                objectName: "waitingRow"
                visible: Phone.call.hasWaiting
                Layout.fillWidth: true
                SymbolLabel {
                    symbol: "phone.badge.waveform.fill"
                    text: tray.waitingTitle
                    pixelSize: TextStyles.caption
                    color: palette.windowText
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "acceptWaiting"
                    text: "Annehmen"
                    highlighted: true
                    palette.button: Theme.answerColor
                    palette.buttonText: "white"
                    font.pixelSize: TextStyles.caption
                    onClicked: tray.acceptWaiting()
                }
            }
            RowLayout {
                objectName: "heldRow"
                visible: Phone.call.hasHeld
                Layout.fillWidth: true
                SymbolLabel {
                    symbol: "pause.circle.fill"
                    text: tray.heldTitle
                    pixelSize: TextStyles.caption
                    color: SystemColors.orange
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "swapCalls"
                    text: "Wechseln"
                    font.pixelSize: TextStyles.caption
                    onClicked: Phone.swapCalls()
                }
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Button {
                    objectName: "answer"
                    visible: panel.ringing
                    highlighted: true
                    palette.button: Theme.answerColor
                    palette.buttonText: "white"
                    contentItem: SymbolLabel {
                        symbol: "phone.fill"
                        text: Phone.call.hasActiveAnnouncement ? "Übernehmen" : "Annehmen"
                        color: "white"
                    }
                    onClicked: tray.answer()
                }
                Button {
                    objectName: "reject"
                    visible: panel.ringing
                    contentItem: SymbolLabel {
                        symbol: "phone.down.fill"
                        text: "Ablehnen"
                        color: SystemColors.red
                    }
                    onClicked: Phone.reject()
                }
                Button {
                    objectName: "hangUp"
                    visible: !panel.idle && !panel.ringing
                    highlighted: true
                    palette.button: Theme.hangUpColor
                    palette.buttonText: "white"
                    contentItem: SymbolLabel {
                        symbol: "phone.down.fill"
                        text: "Auflegen"
                        color: "white"
                    }
                    onClicked: Phone.hangUp()
                }
                Button {
                    objectName: "showCall"
                    visible: !panel.idle && !panel.ringing
                    text: "Anzeigen"
                    onClicked: tray.showWindow()
                }
            }
            MenuSeparator { Layout.fillWidth: true }
        }

        // Quick dial: a number only.
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            TextField {
                id: quickField
                objectName: "quickField"
                placeholderText: "Nummer wählen"
                Layout.fillWidth: true
                onAccepted: panel.dialQuick()
            }
            Button {
                objectName: "quickDialButton"
                enabled: panel.idle && quickField.text.replace(/^[ \t]+|[ \t]+$/g, "") !== ""
                highlighted: true
                // Green only while it can call: a disabled call button looks like any disabled one.
                palette.button: enabled ? Theme.answerColor : SystemColors.grey
                contentItem: SymbolIcon {
                    symbol: "phone.fill"
                    size: TextStyles.body
                    color: "white"
                }
                ToolTip.visible: hovered
                ToolTip.text: "Anrufen"
                onClicked: panel.dialQuick()
            }
        }

        // Notices.
        ColumnLayout {
            objectName: "notices"
            visible: tray.missedNotice !== "" || tray.messagesNotice !== ""
            spacing: 6
            Layout.fillWidth: true
            ItemDelegate {
                objectName: "missedNotice"
                visible: tray.missedNotice !== ""
                padding: 2
                Layout.fillWidth: true
                contentItem: SymbolLabel {
                    symbol: "phone.arrow.down.left"
                    text: tray.missedNotice
                    color: SystemColors.red
                }
                onClicked: tray.openSection("history")
            }
            ItemDelegate {
                objectName: "messagesNotice"
                visible: tray.messagesNotice !== ""
                padding: 2
                Layout.fillWidth: true
                contentItem: SymbolLabel {
                    symbol: "recordingtape"
                    text: tray.messagesNotice
                    color: SystemColors.orange
                }
                onClicked: tray.openSection("messages")
            }
        }

        // Favourites and the latest calls.
        ColumnLayout {
            objectName: "favorites"
            visible: tray.favorites.length > 0
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: panel.sectionTitle("Favoriten")
                font.pixelSize: TextStyles.caption - 1
                font.weight: Font.DemiBold
                color: palette.placeholderText
                topPadding: 2
            }
            Repeater {
                objectName: "favoriteRows"
                model: tray.favorites
                onItemAdded: (index, item) => item.clicked.connect(() => tray.dialRow(item.number))
                delegate: TrayCallRow {
                    required property var modelData
                    title: modelData.title
                    subtitle: modelData.subtitle
                    number: modelData.number
                    enabled: Phone.call.state === PhoneCallState.Kind.idle
                    Layout.fillWidth: true
                }
            }
        }
        ColumnLayout {
            objectName: "recent"
            visible: tray.recentCalls.length > 0
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: panel.sectionTitle("Zuletzt")
                font.pixelSize: TextStyles.caption - 1
                font.weight: Font.DemiBold
                color: palette.placeholderText
                topPadding: 2
            }
            Repeater {
                objectName: "recentRows"
                model: tray.recentCalls
                onItemAdded: (index, item) => item.clicked.connect(() => tray.dialRow(item.number))
                delegate: TrayCallRow {
                    required property var modelData
                    title: modelData.title
                    subtitle: modelData.subtitle
                    number: modelData.number
                    missed: modelData.missed
                    enabled: Phone.call.state === PhoneCallState.Kind.idle && modelData.dialable
                    Layout.fillWidth: true
                }
            }
        }

        MenuSeparator { Layout.fillWidth: true }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "openWindow"
                text: "Fenster öffnen"
                flat: true
                font.pixelSize: TextStyles.callout
                onClicked: tray.showWindow()
            }
            Button {
                objectName: "openSettings"
                text: "Einstellungen"
                flat: true
                font.pixelSize: TextStyles.callout
                onClicked: tray.openSection("settings")
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "quit"
                text: "Beenden"
                flat: true
                font.pixelSize: TextStyles.callout
                onClicked: panel.quitRequested()
            }
        }
    }
}
