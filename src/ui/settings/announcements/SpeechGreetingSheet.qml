import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The sheet "Text vorlesen lassen": a German text spoken by espeak-ng becomes a greeting. The
// text, the voice and the name start afresh at each opening; "Probehören" speaks the text as
// typed, "Als Ansage speichern" renders it and adds it, then closes the sheet. "Abbrechen"
// and Escape end a running render: nothing is added afterwards.
Sheet {
    id: sheet

    objectName: "speechGreetingSheet"

    width: Math.min(500, parent ? parent.width - 24 : 500)
    implicitHeight: content.implicitHeight
    closesOnEscape: false
    onOpened: {
        textArea.text = sheet.speech ? sheet.speech.defaultText : ""
        nameField.text = "Begrüßung"
        voicePicker.currentIndex = 0
        textArea.forceActiveFocus()
    }

    function cancel() {
        if (sheet.speech)
            sheet.speech.cancel()
        close()
    }

    readonly property bool hasText: textArea.text.trim() !== ""
    readonly property string voice: sheet.speech && voicePicker.currentIndex >= 0
                                    && voicePicker.currentIndex < sheet.speech.voices.length
                                    ? sheet.speech.voices[voicePicker.currentIndex].id : ""

    // The speech lives as long as the sheet is open: closing it ends a render or a save.
    Loader {
        id: loader
        active: sheet.visible
        sourceComponent: SpeechGreeting {
            store: Store
        }
    }
    Connections {
        target: sheet.speech
        function onSaved() {
            sheet.close()
        }
    }
    readonly property SpeechGreeting speech: loader.item as SpeechGreeting

    FocusScope {
        id: content
        anchors.fill: parent
        implicitHeight: column.implicitHeight + 48

        Keys.onEscapePressed: sheet.cancel()

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 14

            Label {
                text: "Text vorlesen lassen"
                font.pixelSize: TextStyles.title2
                font.bold: true
            }
            Label {
                text: "Der Computer spricht deinen Text mit einer deutschen Stimme. Bessere Stimmen kannst du mit dem "
                    + "Paket „espeak-ng-data“ laden."
                font.pixelSize: TextStyles.callout
                color: palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ScrollView {
                id: textScroller
                clip: true
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(110, Math.min(textArea.implicitHeight, 220))
                background: Rectangle {
                    color: textScroller.palette.base
                    radius: 6
                    border.width: 1
                    border.color: textArea.activeFocus ? textScroller.palette.highlight : Qt.rgba(0.5, 0.5, 0.52, 0.3)
                }

                TextArea {
                    id: textArea
                    objectName: "textArea"
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: TextStyles.body
                    Accessible.name: "Text der Ansage"
                    background: null
                }
            }
            FormRow {
                visible: sheet.speech !== null && sheet.speech.voices.length > 0
                label: "Stimme"
                labelWidth: 80
                ComboBox {
                    id: voicePicker
                    objectName: "voicePicker"
                    model: sheet.speech ? sheet.speech.voices : []
                    textRole: "label"
                    Accessible.name: "Stimme"
                }
            }
            Label {
                objectName: "noVoice"
                visible: sheet.speech !== null && sheet.speech.voices.length === 0
                text: "Keine deutsche Stimme gefunden – es wird die Standardstimme verwendet."
                font.pixelSize: TextStyles.caption
                color: SystemColors.orange
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            TextField {
                id: nameField
                objectName: "nameField"
                placeholderText: "Name der Ansage"
                Accessible.name: "Name der Ansage"
                Layout.fillWidth: true
            }
            Label {
                objectName: "errorText"
                visible: text !== ""
                text: sheet.speech ? sheet.speech.errorText : ""
                color: SystemColors.red
                font.pixelSize: TextStyles.caption
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                Button {
                    id: previewButton
                    objectName: "previewButton"
                    enabled: sheet.hasText
                    text: sheet.speech && sheet.speech.previewing ? "Stoppen" : "Probehören"
                    contentItem: SymbolLabel {
                        symbol: "speaker.wave.2.fill"
                        text: previewButton.text
                        opacity: previewButton.enabled ? 1 : 0.5
                    }
                    onClicked: sheet.speech.preview(textArea.text, sheet.voice)
                }
                Item {
                    Layout.fillWidth: true
                }
                BusyIndicator {
                    objectName: "working"
                    visible: sheet.speech !== null && sheet.speech.working
                    running: visible
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                }
                Button {
                    objectName: "cancelButton"
                    text: "Abbrechen"
                    onClicked: sheet.cancel()
                }
                Button {
                    objectName: "saveButton"
                    text: "Als Ansage speichern"
                    highlighted: true
                    enabled: sheet.hasText && sheet.speech !== null && !sheet.speech.working
                    onClicked: sheet.speech.save(textArea.text, sheet.voice, nameField.text)
                }
            }
        }
    }
}
