import QtQuick
import QtQuick.Layouts
import ReziziRiza.Setup

// A step whose page is still to come: its title only; the footer leads on as usual.
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property string title: {
        switch (wizard.step) {
        case SetupStep.Value.permissions: return "Erlaubnisse geben"
        case SetupStep.Value.fritzData: return "Telefonbuch & Anrufbeantworter holen (freiwillig)"
        case SetupStep.Value.done: return "Geschafft! 🎉"
        default: return ""
        }
    }

    spacing: 16

    StepTitle {
        title: page.title
    }
}
