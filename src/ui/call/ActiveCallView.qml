import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Call

// The call screen: who is on the line, the status that follows the call, what is known of
// the caller, a knocking second caller and a held call, the announcement and audio notices,
// the buttons of the state, the keypad, the note with its callback switch and the connection
// details; beside or below it the quick-action panel. It reads the call through Phone.call,
// acts through Phone's commands, and what it shows for a state is CallViewState's (`rules`).
Item {
    id: view

    objectName: "activeCallView"

    // The view's own presentation state; all start off with each new view.
    property bool showKeypad: false
    property bool showDetails: false
    property bool showAudioControls: false
    property bool showQuickPanel: false
    // In the sheet over the main window Escape dismisses the sheet, and dismissing it ends the
    // call in every state, a ringing one too; in the call window Escape is the hang-up
    // button's, which a ringing call does not have.
    property bool dismissible: false

    readonly property bool panelVisible: rules.quickPanelVisible
    readonly property string side: rules.quickPanelSide
    // The call content's column inside its margins of 28: what shows in it wraps or elides
    // within this width, so the content stays 460 wide whatever the texts are.
    readonly property int columnWidth: 404
    // The narrowest the view can be without anything moving out of sight sideways: the call
    // content, and beside or below it the quick-action panel at its least width.
    readonly property int minimumContentWidth: {
        if (!panelVisible)
            return columnWidth + 56
        const panelWidth = quickPanel.Layout.minimumWidth
        return side === "bottom" ? Math.max(columnWidth + 56, panelWidth + 32) : columnWidth + 56 + panelWidth + 16
    }

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    CallViewState {
        id: rules
        toggled: view.showQuickPanel
    }

    DTMFKeyboardMonitor {
        enabled: view.visible
        connected: rules.connected
        onDigitTyped: (digit) => Phone.sendDTMF(digit)
    }

    CallKeys {
        view: view
        overlay: view.Overlay.overlay
        enabled: view.visible
        answers: rules.ringing
        hangsUp: view.dismissible || !rules.ringing
        onAnswerPressed: Phone.answer()
        onHangUpPressed: Phone.hangUp()
    }

    Rectangle {
        anchors.fill: parent
        color: view.palette.window
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Math.max(width, view.minimumContentWidth)
        contentHeight: Math.max(height, layout.implicitHeight)
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        GridLayout {
            id: layout
            objectName: "callLayout"
            width: scroller.contentWidth
            columns: view.panelVisible && view.side !== "bottom" ? 2 : 1
            rowSpacing: 0
            columnSpacing: 0

            // The call content: a column 460 wide.
            ColumnLayout {
                id: column
                objectName: "callContent"
                Layout.row: 0
                Layout.column: view.panelVisible && view.side === "left" ? 1 : 0
                Layout.alignment: view.side === "bottom" || !view.panelVisible ? (Qt.AlignTop | Qt.AlignHCenter) : Qt.AlignTop
                spacing: 16
                // 460 with the margins.
                Layout.preferredWidth: view.columnWidth
                Layout.maximumWidth: view.columnWidth
                Layout.minimumWidth: view.columnWidth
                Layout.margins: 28

                AvatarView {
                    objectName: "avatar"
                    size: 88
                    initials: AvatarInitials.of(rules.displayTitle)
                    imageData: rules.photo
                    Layout.alignment: Qt.AlignHCenter
                }

                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true

                    // The title and the number can be selected and copied, besides their copy menu.
                    SelectableText {
                        objectName: "callTitle"
                        text: rules.displayTitle
                        pixelSize: TextStyles.title
                        minimumPixelSize: Math.round(TextStyles.title * 0.6)
                        room: view.columnWidth
                        font.bold: true
                        Layout.fillWidth: true

                        CopyNumberMenu {
                            anchors.fill: parent
                            number: Phone.call.number
                        }
                    }
                    Row {
                        spacing: 6
                        Layout.alignment: Qt.AlignHCenter

                        SelectableText {
                            objectName: "callNumber"
                            visible: rules.numberLine !== ""
                            text: rules.numberLine
                            color: palette.placeholderText
                            width: Math.min(implicitWidth, 300)

                            CopyNumberMenu {
                                anchors.fill: parent
                                number: Phone.call.number
                            }
                        }
                        Label {
                            objectName: "hdBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: Phone.call.isHD
                            text: "HD"
                            font.pixelSize: TextStyles.caption - 1
                            font.weight: Font.Black
                            leftPadding: 5
                            rightPadding: 5
                            topPadding: 1
                            bottomPadding: 1
                            background: Rectangle {
                                radius: 4
                                color: Qt.alpha(Theme.accentColor, 0.25)
                            }
                            HoverHandler { id: hdHover }
                            ToolTip.visible: hdHover.hovered
                            ToolTip.text: "HD-Telefonie (G.722) – deutlich klarere Sprache"
                        }
                        SymbolLabel {
                            objectName: "vipLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: Phone.call.isVIP
                            symbol: "star.circle.fill"
                            text: "VIP"
                            color: SystemColors.readableYellow(view.palette.window)
                            pixelSize: TextStyles.caption
                        }
                    }
                }

                // The status line.
                Label {
                    objectName: "statusText"
                    visible: text !== ""
                    text: rules.statusText
                    color: palette.placeholderText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: view.columnWidth
                }
                ColumnLayout {
                    visible: rules.connected
                    spacing: 6
                    Layout.alignment: Qt.AlignHCenter

                    ElapsedTime {
                        id: callTimer
                        since: Phone.call.startedAt
                        running: rules.connected && Phone.call.hasStartedAt && view.visible
                    }
                    Label {
                        objectName: "callTimer"
                        text: Phone.call.hasStartedAt ? callTimer.text : "Verbunden"
                        font.pixelSize: Phone.call.hasStartedAt ? TextStyles.title2 : TextStyles.body
                        font.weight: Phone.call.hasStartedAt ? Font.Medium : Font.Normal
                        color: palette.placeholderText
                        Layout.alignment: Qt.AlignHCenter
                    }
                    SymbolLabel {
                        objectName: "heldLabel"
                        visible: text !== ""
                        symbol: "pause.circle.fill"
                        text: rules.heldLabel
                        color: SystemColors.orange
                        pixelSize: TextStyles.callout
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: view.columnWidth
                    }
                    SymbolLabel {
                        objectName: "remoteHeldLabel"
                        visible: text !== ""
                        symbol: "pause.circle"
                        text: rules.remoteHeldLabel
                        color: SystemColors.orange
                        pixelSize: TextStyles.callout
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: view.columnWidth
                    }
                    SymbolLabel {
                        objectName: "mutedLabel"
                        visible: text !== ""
                        symbol: "mic.slash.fill"
                        text: rules.mutedLabel
                        color: palette.placeholderText
                        pixelSize: TextStyles.callout
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: view.columnWidth
                    }
                }

                CallerInfoView {
                    objectName: "callerInfo"
                    Layout.fillWidth: true
                }

                WaitingCard {
                    objectName: "waitingCard"
                    visible: Phone.call.hasWaiting
                    title: rules.waitingTitle
                    numberLine: rules.waitingNumber
                    rawNumber: rules.waitingRawNumber
                    Layout.fillWidth: true
                }
                HeldCard {
                    objectName: "heldCard"
                    visible: Phone.call.hasHeld
                    title: rules.heldTitle
                    since: rules.heldSince
                    running: view.visible
                    Layout.fillWidth: true
                }

                Capsule {
                    objectName: "announcementCapsule"
                    visible: Phone.call.announcementStatus !== ""
                    symbol: "waveform.badge.mic"
                    text: Phone.call.announcementStatus
                    textColor: SystemColors.orange
                    fill: Qt.alpha(SystemColors.orange, 0.12)
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: view.columnWidth
                }
                Capsule {
                    objectName: "audioNoticeCapsule"
                    visible: opacity > 0
                    opacity: Phone.audioNotice !== "" ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                    symbol: "waveform"
                    text: Phone.audioNotice
                    textColor: palette.windowText
                    fill: Qt.alpha(palette.mid, 0.35)
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: view.columnWidth
                }

                // Mute, hold and, in SIP mode, keypad and audio.
                RowLayout {
                    objectName: "controlRow"
                    visible: rules.connected
                    spacing: 10
                    Layout.alignment: Qt.AlignHCenter

                    CallControl {
                        objectName: "muteButton"
                        title: rules.muteTitle
                        systemImage: rules.muteSymbol
                        kind: rules.muteKind
                        onClicked: Phone.toggleMute()
                    }
                    CallControl {
                        objectName: "holdButton"
                        title: rules.holdTitle
                        systemImage: rules.holdSymbol
                        kind: rules.holdKind
                        enabled: !Phone.call.holdPending
                        onClicked: Phone.toggleHold()
                        ToolTip.text: rules.holdTooltip
                    }
                    CallControl {
                        objectName: "keypadButton"
                        visible: rules.sipControls
                        title: "Tasten"
                        systemImage: "circle.grid.3x3"
                        kind: view.showKeypad ? CallControlKind.Value.active : CallControlKind.Value.normal
                        onClicked: view.showKeypad = !view.showKeypad
                    }
                    CallControl {
                        id: audioButton
                        objectName: "audioButton"
                        visible: rules.sipControls
                        title: "Ton"
                        systemImage: "slider.horizontal.3"
                        onClicked: view.showAudioControls = true
                    }
                }

                Keypad {
                    objectName: "keypad"
                    visible: view.showKeypad && rules.sipControls
                    Layout.alignment: Qt.AlignHCenter
                }

                // The digits sent in this call.
                Pane {
                    objectName: "typedDigits"
                    visible: rules.connected && Phone.call.dtmfTyped !== ""
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 5
                    bottomPadding: 5
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: view.columnWidth
                    HoverHandler { id: digitsHover }
                    ToolTip.visible: digitsHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Tastentöne in diesem Gespräch. Du kannst auch die Zifferntasten der Tastatur benutzen (0–9, * und #)."
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.alpha(palette.mid, 0.35)
                    }
                    contentItem: RowLayout {
                        spacing: 6
                        Label {
                            text: "Getippt:"
                            color: palette.placeholderText
                        }
                        TextEdit {
                            objectName: "typedDigitsText"
                            text: Phone.call.dtmfTyped
                            readOnly: true
                            selectByMouse: true
                            font.family: "monospace"
                            font.pixelSize: TextStyles.title3
                            font.weight: Font.DemiBold
                            color: palette.windowText
                        }
                    }
                }

                // Reject and accept while ringing; hang up otherwise.
                RowLayout {
                    visible: rules.ringing
                    spacing: 14
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 320

                    CallControl {
                        objectName: "rejectButton"
                        title: rules.rejectTitle
                        systemImage: "phone.down.fill"
                        kind: CallControlKind.Value.hangUp
                        Layout.fillWidth: true
                        onClicked: Phone.reject()
                    }
                    CallControl {
                        objectName: "acceptButton"
                        title: rules.acceptTitle
                        systemImage: "phone.fill"
                        kind: CallControlKind.Value.answer
                        Layout.fillWidth: true
                        onClicked: Phone.answer()
                    }
                }
                CallControl {
                    objectName: "hangUpButton"
                    visible: !rules.ringing
                    title: "Auflegen"
                    systemImage: "phone.down.fill"
                    kind: CallControlKind.Value.hangUp
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 200
                    onClicked: Phone.hangUp()
                }

                Label {
                    objectName: "demoLine"
                    visible: rules.demo
                    text: "Demo-Modus – es wird nicht wirklich telefoniert."
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: view.columnWidth
                }

                // The note on the call and its callback flag, which the history row keeps.
                ColumnLayout {
                    visible: rules.showsNote
                    spacing: 6
                    Layout.fillWidth: true

                    TextArea {
                        id: note
                        objectName: "noteField"
                        placeholderText: "Notiz zum Gespräch …"
                        text: Phone.call.memo
                        wrapMode: TextEdit.Wrap
                        Layout.fillWidth: true
                        background: Rectangle {
                            radius: 5
                            color: note.palette.base
                            border.width: note.activeFocus ? 2 : 1
                            border.color: note.activeFocus ? note.palette.highlight : note.palette.mid
                        }
                        Layout.maximumHeight: Math.ceil(fontMetrics.lineSpacing * 3 + topPadding + bottomPadding)
                        onTextChanged: if (text !== Phone.call.memo) Phone.call.memo = text
                        FontMetrics {
                            id: fontMetrics
                            font: note.font
                        }
                    }
                    OnOffSwitch {
                        objectName: "callbackSwitch"
                        text: "Rückruf nötig"
                        font.pixelSize: TextStyles.callout
                        checked: Phone.call.callbackNeeded
                        onToggled: Phone.call.callbackNeeded = checked
                    }
                }

                DisclosureGroup {
                    objectName: "detailsGroup"
                    visible: Phone.call.mode === CallMode.Value.sip
                    title: "Verbindungsdetails"
                    expanded: view.showDetails
                    onExpandedChanged: view.showDetails = expanded
                    Layout.fillWidth: true

                    CallDiagnosticsView {
                        visible: view.showDetails
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                    }
                }

                CallAudioPopup {
                    id: audioPopup
                    objectName: "audioPopup"
                    anchorItem: audioButton
                    shown: view.showAudioControls
                    onDismissed: view.showAudioControls = false
                }
            }

            QuickActionPanel {
                id: quickPanel
                objectName: "quickActionPanel"
                visible: view.panelVisible
                vertical: view.side !== "bottom"
                onHide: view.showQuickPanel = !view.showQuickPanel
                Layout.row: view.side === "bottom" ? 1 : 0
                Layout.column: view.side === "right" ? 1 : 0
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.fillHeight: vertical
                Layout.topMargin: vertical ? 16 : 0
                Layout.bottomMargin: vertical ? 16 : 18
                Layout.leftMargin: vertical ? (view.side === "left" ? 16 : 0) : 16
                Layout.rightMargin: vertical ? (view.side === "right" ? 16 : 0) : 16
            }
        }
    }

    // Brings the quick-action panel back (or shows it when it does not start visible).
    Button {
        objectName: "quickPanelToggle"
        visible: rules.quickPanelAllowed && !rules.quickPanelVisible
        text: "Aktionen"
        icon.width: 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Aktionstasten ein- oder ausblenden"
        contentItem: SymbolLabel {
            symbol: "square.grid.3x3.fill"
            text: "Aktionen"
        }
        onClicked: view.showQuickPanel = !view.showQuickPanel
    }

    // A label in a capsule: the running announcement, an audio notice.
    component Capsule: Pane {
        id: capsule
        property string symbol
        property string text
        property color textColor
        property color fill
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        background: Rectangle {
            // A capsule on one line; a wrapped notice keeps rounded corners.
            radius: Math.min(height / 2, 16)
            color: capsule.fill
        }
        contentItem: SymbolLabel {
            symbol: capsule.symbol
            text: capsule.text
            color: capsule.textColor
            pixelSize: TextStyles.callout
            wrapMode: Text.Wrap
        }
    }

    // The second caller knocking, with accept-and-hold and reject.
    component WaitingCard: Pane {
        id: waiting
        property string title
        property string numberLine
        property string rawNumber
        padding: 12
        background: Rectangle {
            radius: 10
            color: Qt.alpha(Theme.answerColor, 0.12)
        }
        contentItem: ColumnLayout {
            spacing: 8
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                SymbolIcon {
                    symbol: "phone.badge.waveform.fill"
                    size: TextStyles.title3 + 2
                }
                Label {
                    objectName: "waitingTitle"
                    text: waiting.title
                    textFormat: Text.PlainText
                    font.pixelSize: TextStyles.title3
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
            Label {
                objectName: "waitingNumber"
                visible: waiting.numberLine !== ""
                text: waiting.numberLine
                textFormat: Text.PlainText
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
                CopyNumberMenu {
                    anchors.fill: parent
                    number: waiting.rawNumber
                }
            }
            RowLayout {
                spacing: 10
                Layout.alignment: Qt.AlignHCenter
                CallControl {
                    objectName: "acceptWaitingButton"
                    title: "Annehmen & halten"
                    systemImage: "phone.fill"
                    kind: CallControlKind.Value.answer
                    onClicked: Phone.acceptWaiting()
                }
                CallControl {
                    objectName: "rejectWaitingButton"
                    title: "Abweisen"
                    systemImage: "phone.down.fill"
                    kind: CallControlKind.Value.hangUp
                    onClicked: Phone.rejectWaiting()
                }
            }
        }
    }

    // The call on hold, with its timer and the swap button.
    component HeldCard: Pane {
        id: held
        property bool running: true
        property string title
        property date since
        padding: 12
        background: Rectangle {
            radius: 10
            color: Qt.alpha(SystemColors.orange, 0.12)
        }
        ElapsedTime {
            id: heldTimer
            since: held.since
            running: held.running && held.visible
        }
        contentItem: RowLayout {
            spacing: 10
            SymbolIcon {
                symbol: "pause.circle.fill"
                size: TextStyles.title2 + 4
                color: SystemColors.orange
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label {
                    objectName: "heldTitle"
                    text: held.title
                    textFormat: Text.PlainText
                    font.pixelSize: TextStyles.callout
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "heldTimer"
                    visible: !isNaN(held.since.getTime())
                    text: heldTimer.text
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                }
            }
            CallControl {
                objectName: "swapButton"
                title: "Wechseln"
                systemImage: "arrow.left.arrow.right"
                kind: CallControlKind.Value.active
                Layout.maximumWidth: 150
                onClicked: Phone.swapCalls()
            }
        }
    }

    // The DTMF keys, three columns of 60.
    component Keypad: GridLayout {
        columns: 3
        columnSpacing: 8
        rowSpacing: 8
        Layout.preferredWidth: 210
        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]
            delegate: Button {
                required property string modelData
                objectName: "key-" + modelData
                text: modelData
                font.pixelSize: TextStyles.title3
                focusPolicy: Qt.NoFocus
                Layout.preferredWidth: 60
                Layout.preferredHeight: 40
                onClicked: Phone.sendDTMF(modelData)
            }
        }
    }
}
