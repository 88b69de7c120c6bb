import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The connection test's live result by the registration's state: a line while off after a
// test, a blue box while connecting, a green one when registered, and a red one with the
// SIP client's message and what to do when it failed.
ColumnLayout {
    id: result

    property bool testStarted
    property int registration
    property string message
    property var hints: []

    readonly property bool registering: registration === RegistrationState.Value.registering
    readonly property bool registered: registration === RegistrationState.Value.registered
    readonly property bool failed: registration === RegistrationState.Value.failed

    Layout.fillWidth: true

    Label {
        objectName: "resultOff"
        visible: result.registration === RegistrationState.Value.off && result.testStarted
        text: "Noch nicht verbunden. Klicke auf „Verbindung testen“."
        color: result.palette.placeholderText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    WizardBox {
        objectName: "resultRegistering"
        visible: result.registering
        tint: SystemColors.blue
        strength: 0.08

        RowLayout {
            width: parent.width
            spacing: 10

            BusyIndicator {
                running: result.registering
                implicitWidth: 22
                implicitHeight: 22
            }
            Label {
                text: "Ich verbinde … bitte kurz warten."
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
    WizardBox {
        objectName: "resultRegistered"
        visible: result.registered
        tint: SystemColors.green
        strength: 0.10

        RowLayout {
            width: parent.width
            spacing: 12

            SymbolIcon {
                symbol: "checkmark.circle.fill"
                size: TextStyles.title + 2
                color: SystemColors.green
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true

                Label {
                    text: "Super, es klappt! 🎉"
                    font.bold: true
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    text: "ReziziRiza ist mit deinem Router verbunden. Du kannst jetzt telefonieren. Klicke auf „Weiter“."
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
    WizardBox {
        objectName: "resultFailed"
        visible: result.failed
        tint: SystemColors.red
        strength: 0.07

        ColumnLayout {
            width: parent.width
            spacing: 10

            SymbolLabel {
                symbol: "xmark.circle.fill"
                text: "Das hat noch nicht geklappt"
                color: SystemColors.red
                Layout.fillWidth: true
            }
            Label {
                objectName: "failureMessage"
                text: "Meldung: " + result.message
                textFormat: Text.PlainText
                font.pixelSize: TextStyles.callout
                color: result.palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: "Das kannst du tun:"
                font.pixelSize: TextStyles.callout
                font.bold: true
                Layout.fillWidth: true
            }
            Repeater {
                model: result.hints
                delegate: RowLayout {
                    id: hintRow
                    required property string modelData
                    spacing: 8
                    Layout.fillWidth: true

                    Label {
                        text: "•"
                        font.pixelSize: TextStyles.callout
                        Layout.alignment: Qt.AlignTop
                    }
                    Label {
                        objectName: "hint"
                        text: GuideText.style(hintRow.modelData)
                        textFormat: Text.StyledText
                        font.pixelSize: TextStyles.callout
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            Label {
                text: "Dann noch einmal auf „Verbindung testen“ klicken."
                font.pixelSize: TextStyles.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
