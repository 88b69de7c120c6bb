import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Setup

// The first step: the program's icon with the greeting, what the wizard does, and how to
// use its ticks.
ColumnLayout {
    required property SetupWizard wizard

    spacing: 16

    RowLayout {
        spacing: 16
        Layout.fillWidth: true

        Image {
            source: SetupSystem.appIcon(144)
            sourceSize.width: 144
            sourceSize.height: 144
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            smooth: true
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true

            Label {
                objectName: "welcomeTitle"
                text: "Hallo! 👋"
                font.pixelSize: 28
                font.bold: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: "Schön, dass du ReziziRiza benutzt."
                font.pixelSize: TextStyles.title3
                color: palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
    Label {
        text: "Mit ReziziRiza telefonierst du am Computer – so wie mit einem normalen Telefon. Damit das klappt, "
              + "verbinden wir die App jetzt mit deinem Router (das ist das Kästchen, über das du ins Internet gehst)."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    InfoBox {
        icon: "clock"
        title: "Dauer: etwa 10 Minuten"
        text: "Ich erkläre dir jeden Schritt ganz genau. Du kannst jederzeit „Zurück“ klicken oder später weitermachen."
    }
    InfoBox {
        icon: "checklist"
        title: "So geht’s"
        text: "Lies jeden Schritt, mach ihn, und klicke dann auf den Kreis davor – dann wird er grün ✓. "
              + "So weißt du immer, wo du bist."
    }
}
