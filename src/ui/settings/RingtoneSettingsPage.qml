import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Klingelton": every ringtone in its order, a tap on a row chooses it and plays it
// once, its button plays or stops it; the ring volume and the slow start. The controller
// stores each change; a preview running when the page goes is stopped.
SettingsForm {
    id: page

    objectName: "ringtoneSettings"

    Component.onDestruction: Phone.stopPreview()
    onVisibleChanged: if (!visible) Phone.stopPreview()

    FormSection {
        header: "Ton"
        footer: "Antippen wählt den Ton aus und spielt ihn vor. Die Töne werden in der App selbst erzeugt."
        Layout.fillWidth: true

        Repeater {
            model: RingtoneChoices.rows

            ToneRow {
                required property var modelData
                objectName: "tone-" + modelData.tone
                tone: modelData.tone
                title: modelData.title
                subtitle: modelData.subtitle
                Layout.fillWidth: true
            }
        }
    }

    FormSection {
        header: "Lautstärke"
        footer: "Wie laut es insgesamt klingelt, hängt auch von der Lautstärke des Computers ab."
        Layout.fillWidth: true

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            SymbolIcon {
                symbol: "speaker.fill"
                size: TextStyles.body + 2
                color: palette.placeholderText
            }
            Slider {
                objectName: "volume"
                from: 0.2
                to: 1.0
                stepSize: 0
                value: Phone.ringVolume
                Accessible.name: "Klingellautstärke"
                Layout.fillWidth: true
                onMoved: {
                    Phone.ringVolume = value
                    value = Qt.binding(() => Phone.ringVolume)
                }
            }
            SymbolIcon {
                symbol: "speaker.wave.3.fill"
                size: TextStyles.body + 2
                color: palette.placeholderText
            }
        }
        SwitchRow {
            objectName: "crescendo"
            text: "Leise beginnen und langsam lauter werden"
            checked: Phone.ringCrescendo
            onToggled: (on) => Phone.ringCrescendo = on
        }
    }

    // One tone: the mark, its title and description, and its play/stop button. A tap
    // anywhere beside the button chooses the tone.
    component ToneRow: Item {
        id: row

        property int tone
        property string title
        property string subtitle
        readonly property bool chosen: Phone.ringtone === tone
        readonly property bool previewing: Phone.hasPreviewingTone && Phone.previewingTone === tone

        implicitHeight: line.implicitHeight

        // Below the button, so that the button keeps its own clicks.
        MouseArea {
            objectName: "rowArea"
            anchors.fill: parent
            onClicked: Phone.selectRingtone(row.tone)
        }
        RowLayout {
            id: line
            width: parent.width
            spacing: 10

            SymbolIcon {
                objectName: "mark"
                symbol: row.chosen ? "checkmark.circle.fill" : "circle"
                size: TextStyles.title3 + 2
                color: row.chosen ? Theme.accentColor : palette.placeholderText
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: row.title
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: row.subtitle
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            ToolButton {
                id: previewButton
                objectName: "previewButton"
                readonly property string symbol: row.previewing ? "stop.circle.fill" : "play.circle"
                flat: true
                padding: 2
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                readonly property string tooltip: row.previewing ? "Stoppen" : "Anhören"
                Accessible.name: tooltip + " " + row.title
                onClicked: Phone.previewRingtone(row.tone)
                // Its own tip, bound to the state: the shared one keeps the text it had when
                // the pointer came, whatever a click before it showed changed.
                ToolTip {
                    objectName: "previewTip"
                    visible: previewButton.hovered
                    delay: 600
                    text: previewButton.tooltip
                }

                contentItem: SymbolIcon {
                    symbol: previewButton.symbol
                    size: TextStyles.title2 + 4
                    color: Theme.accentColor
                }
            }
        }
    }
}
