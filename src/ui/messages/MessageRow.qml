import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// One row of the messages page, for a voice message or a router message: the play button
// (a spinner while the recording downloads), the new mark and title, the details line, the
// transcript or its spinner, the progress while it plays, and the e-mail (voice only) and
// call-back buttons. A right click asks for the context menu.
Item {
    id: row

    property string title
    property string details
    property bool isNew
    property bool playing
    property bool loading
    property real progress
    property bool transcribing
    property string transcript
    property bool hasTranscript
    property bool showEmail
    property bool callBackEnabled

    signal playRequested()
    signal emailRequested()
    signal callBackRequested()
    signal menuRequested(real x, real y)

    implicitWidth: 480
    implicitHeight: Math.max(44, column.implicitHeight + 8)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => row.menuRequested(mouse.x, mouse.y)
    }

    ToolButton {
        id: playButton
        objectName: "playButton"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        flat: true
        enabled: !row.loading
        hoverEnabled: true
        Accessible.name: playTip.text
        onClicked: row.playRequested()
        // Its own tip, bound to the state: the shared one keeps the text it had when the
        // pointer came, so a click before it showed left it saying "Abspielen" over the stop.
        ToolTip {
            id: playTip
            objectName: "playTip"
            visible: playButton.hovered
            delay: 600
            text: row.playing ? "Stoppen" : "Abspielen"
        }
        contentItem: Item {
            // Made only while it turns: most rows never download.
            Loader {
                anchors.centerIn: parent
                active: row.loading
                sourceComponent: BusyIndicator {
                    width: 28
                    height: 28
                    running: true
                }
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: !row.loading
                symbol: row.playing ? "stop.circle.fill" : "play.circle.fill"
                size: 28
                color: Theme.accentColor
            }
        }
    }

    Column {
        id: column
        anchors.left: playButton.right
        anchors.leftMargin: 12
        anchors.right: buttons.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Row {
            spacing: 6
            width: parent.width
            Rectangle {
                objectName: "newMark"
                visible: row.isNew
                width: 8
                height: 8
                radius: 4
                color: Theme.accentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "title"
                text: row.title
                font.pixelSize: TextStyles.body
                font.weight: row.isNew ? Font.Bold : Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
                width: Math.min(implicitWidth, parent.width - 14)
            }
        }
        Label {
            objectName: "details"
            text: row.details
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            elide: Text.ElideRight
            maximumLineCount: 1
            width: parent.width
        }
        Row {
            objectName: "transcribing"
            visible: row.transcribing
            spacing: 6
            Loader {
                active: row.transcribing
                sourceComponent: BusyIndicator {
                    width: 14
                    height: 14
                    running: true
                }
            }
            Label {
                text: "Text wird erkannt …"
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
            }
        }
        TextEdit {
            objectName: "transcript"
            visible: !row.transcribing && row.hasTranscript
            text: visible ? "„" + row.transcript + "“" : ""
            readOnly: true
            selectByMouse: true
            wrapMode: Text.Wrap
            width: parent.width
            font.pixelSize: TextStyles.callout
            color: palette.windowText
            height: Math.min(implicitHeight, fontMetrics.height * 4)
            clip: true
            FontMetrics {
                id: fontMetrics
                font.pixelSize: TextStyles.callout
            }
        }
        // Made only while the row plays.
        Loader {
            id: progressLoader
            objectName: "progress"
            active: row.playing
            visible: row.playing
            width: Math.min(260, parent.width)
            readonly property real value: item ? (item as ProgressBar).value : 0
            sourceComponent: ProgressBar {
                from: 0
                to: 1
            }
            Binding {
                target: progressLoader.item
                property: "value"
                value: row.progress
                when: progressLoader.item !== null
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        ToolButton {
            objectName: "emailButton"
            visible: row.showEmail
            flat: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Per E-Mail weitergeben"
            Accessible.name: ToolTip.text
            onClicked: row.emailRequested()
            contentItem: SymbolIcon {
                symbol: "envelope"
                size: 18
                color: Theme.accentColor
            }
        }
        ToolButton {
            objectName: "callBackButton"
            flat: true
            enabled: row.callBackEnabled
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Zurückrufen"
            Accessible.name: ToolTip.text
            onClicked: row.callBackRequested()
            contentItem: SymbolIcon {
                symbol: "phone.fill"
                size: 18
                color: Theme.answerColor
                opacity: row.callBackEnabled ? 1 : 0.4
            }
        }
    }
}
