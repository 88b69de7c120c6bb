import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Settings
import ReziziRiza.Setup

// For routers that cannot register IP phones: why not, and what helps.
ColumnLayout {
    id: page

    required property SetupWizard wizard

    spacing: 16

    StepTitle {
        title: "Mit diesem Router geht es leider nicht"
    }
    Label {
        objectName: "unsupportedText"
        text: GuideText.style("Die **" + page.wizard.routerTitle + "** kann keine Computer-Telefone (IP-Telefone) anmelden. "
                              + "Deshalb kann sich ReziziRiza dort nicht verbinden. Das liegt am Router, nicht an deinem Computer.")
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    InfoBox {
        icon: "lightbulb.fill"
        title: "Die Lösung: eine FRITZ!Box"
        text: "Viele Menschen schließen eine FRITZ!Box an ihren Anschluss an (auch gebraucht ist das günstig). Frag am besten "
              + "deinen Internet-Anbieter, ob du eine FRITZ!Box bekommen kannst – dann klappt ReziziRiza mit allen Funktionen."
    }
    InfoBox {
        icon: "questionmark.circle"
        title: "Nicht sicher?"
        text: "Wenn du dir beim Router-Namen nicht sicher bist, wähle „Ich weiß es nicht“. Ich zeige dir, wie du es herausfindest."
    }
}
