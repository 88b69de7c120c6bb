import QtQuick
import QtQuick.Layouts
import ReziziRiza.Setup

// For "Ich weiß es nicht": how to find the router's name, then back to the list.
ColumnLayout {
    id: page

    required property SetupWizard wizard

    spacing: 16

    StepTitle {
        title: "So findest du es heraus"
        subtitle: "Das dauert nur eine Minute."
    }
    Guide {
        wizard: page.wizard
        prefix: "help"
        steps: [
            "Geh zu deinem **Router**. Das ist das Kästchen mit den Lämpchen, an dem das Internet-Kabel steckt.",
            "Schau auf die **Vorderseite** oder **Oberseite**. Dort steht oft der Name, z. B. **FRITZ!**, **Speedport** oder **Vodafone**.",
            "Dreh den Router vorsichtig um. Auf dem **Aufkleber unten** steht der genaue Name.",
            "Komm zurück und klicke auf **Zur Auswahl**. Wähle dann den Namen, den du gefunden hast."
        ]
    }
    InfoBox {
        icon: "lightbulb"
        title: "Tipp"
        text: "Steht „FRITZ!Box“ drauf, hast du Glück: Das ist der beste Router für ReziziRiza."
    }
}
