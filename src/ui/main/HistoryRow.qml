import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// One row of the history page, own or the router's: the direction symbol, the name (red for
// a missed call) with the badge "Rückruf offen", the detail line, the system note and the
// memo, the time and the duration, and the row's buttons. What it shows is worked out in C++
// (HistoryRows, BoxHistoryRows); it only lays it out and says what was clicked.
ItemDelegate {
    id: row

    property string symbol
    property string title
    property string detail
    property bool missed
    property bool callbackOpen
    property string note
    property string memo
    property string timeText
    property string durationText
    // The row's buttons: "Rückruf erledigt", "Als Kontakt speichern", call back.
    property bool offersDone
    property bool offersSave
    property bool canCall: true
    property string callTip: "Zurückrufen"

    // In a narrow window only the call stays a button; finishing the callback and saving the
    // number are in the row's menu as ever.
    readonly property bool narrow: width < 420

    signal callRequested()
    signal doneRequested()
    signal saveRequested()
    signal editRequested()
    signal menuRequested(real x, real y)

    leftPadding: 14
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    Accessible.name: title + ", " + detail

    background: Rectangle {
        color: row.hovered ? Qt.rgba(0.5, 0.5, 0.52, 0.10) : "transparent"
        Rectangle {
            x: 50
            width: row.width - 60
            height: 1
            y: row.height - 1
            color: row.palette.mid
            opacity: 0.35
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => row.menuRequested(point.position.x, point.position.y)
    }
    onDoubleClicked: row.editRequested()

    contentItem: RowLayout {
        spacing: row.narrow ? 8 : 12

        SymbolIcon {
            objectName: "directionSymbol"
            symbol: row.symbol
            size: 17
            color: row.missed ? SystemColors.red : row.palette.placeholderText
            horizontalAlignment: Text.AlignHCenter
            Layout.preferredWidth: 24
            Layout.alignment: Qt.AlignVCenter
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            RowLayout {
                spacing: 6
                Layout.fillWidth: true

                Label {
                    objectName: "rowTitle"
                    text: row.title
                    textFormat: Text.PlainText
                    font.pixelSize: TextStyles.body
                    font.bold: true
                    color: row.missed ? SystemColors.red : row.palette.windowText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: implicitWidth > width
                    Layout.maximumWidth: implicitWidth
                }
                Label {
                    objectName: "callbackBadge"
                    visible: row.callbackOpen
                    text: "Rückruf offen"
                    font.pixelSize: TextStyles.caption - 1
                    font.weight: Font.DemiBold
                    color: SystemColors.orange
                    leftPadding: 6
                    rightPadding: 6
                    topPadding: 1
                    bottomPadding: 1
                    background: Rectangle {
                        radius: height / 2
                        color: SystemColors.orange
                        opacity: 0.18
                    }
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                objectName: "rowDetail"
                text: row.detail
                textFormat: Text.PlainText
                font.pixelSize: TextStyles.caption
                color: row.palette.placeholderText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            NoteLine {
                objectName: "rowNote"
                visible: row.note !== ""
                symbol: "waveform"
                text: row.note
                tint: SystemColors.orange
                Layout.fillWidth: true
            }
            NoteLine {
                objectName: "rowMemo"
                visible: row.memo !== ""
                symbol: "note.text"
                text: row.memo
                lines: 2
                tint: row.palette.placeholderText
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.alignment: Qt.AlignVCenter

            Label {
                objectName: "rowTime"
                text: row.timeText
                Layout.alignment: Qt.AlignRight
            }
            Label {
                objectName: "rowDuration"
                visible: row.durationText !== ""
                text: row.durationText
                font.pixelSize: TextStyles.caption
                color: row.palette.placeholderText
                Layout.alignment: Qt.AlignRight
            }
        }

        RowButton {
            objectName: "doneButton"
            visible: row.offersDone && !row.narrow
            symbol: "checkmark.circle"
            tip: "Rückruf erledigt"
            onClicked: row.doneRequested()
        }
        RowButton {
            objectName: "saveButton"
            visible: row.offersSave && !row.narrow
            symbol: "person.badge.plus"
            tip: "Als Kontakt speichern"
            onClicked: row.saveRequested()
        }
        RowButton {
            objectName: "callButton"
            symbol: "phone.fill"
            tip: row.callTip
            enabled: row.canCall
            tint: Theme.answerColor
            onClicked: row.callRequested()
        }
    }

    // A borderless button with a symbol, named by its tip.
    component RowButton: ToolButton {
        id: button
        property string symbol
        property string tip
        property color tint: button.palette.buttonText
        flat: true
        padding: 4
        focusPolicy: Qt.NoFocus
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: tip
        Accessible.name: tip
        contentItem: SymbolIcon {
            symbol: button.symbol
            size: 17
            color: button.enabled ? button.tint : button.palette.placeholderText
        }
    }

    // A symbol and a caption text of at most `lines` lines.
    component NoteLine: RowLayout {
        id: line
        property string symbol
        property string text
        property int lines: 1
        property color tint
        spacing: 4
        SymbolIcon {
            symbol: line.symbol
            size: 12
            color: line.tint
            Layout.alignment: Qt.AlignTop
        }
        Label {
            text: line.text
            textFormat: Text.PlainText
            font.pixelSize: TextStyles.caption
            color: line.tint
            wrapMode: line.lines > 1 ? Text.Wrap : Text.NoWrap
            maximumLineCount: line.lines
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
