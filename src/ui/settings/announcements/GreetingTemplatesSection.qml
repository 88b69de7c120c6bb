import QtQuick
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// "Fertige Ansagen": the eight greetings that come with the program, each to listen to, to
// take into the library ("Übernehmen", or the check mark once a greeting of its title is
// there) and to use at once: a welcome for every call, a please-wait as hold music. The row
// names where the greeting taken from it is in use.
FormSection {
    id: section

    required property AnnouncementPage logic

    header: "Fertige Ansagen"
    footerItem: InfoFooter {
        summary: "Professionell gesprochen – mit Frauen- oder Männerstimme. Anhören, dann mit einem Klick verwenden."
        details: "„Willkommen“ läuft sofort, wenn jemand anruft – danach klingelt es bei dir ganz normal "
                 + "(Durchstellen). „Bitte warten“ hört der Anrufer in Schleife, wenn du ihn hältst oder "
                 + "verbindest. Übernommene Ansagen stehen oben unter „Deine Ansagen“ und lassen sich auch "
                 + "für die anderen Regeln wählen."
    }
    Layout.fillWidth: true

    Repeater {
        model: section.logic.templates
        // The rows reach the page through the section.
        onItemAdded: (index, item) => (item as TemplateRow).logic = section.logic

        TemplateRow {
            id: templateRow
            required property var modelData
            objectName: "template-" + templateRow.modelData.id
            templateId: templateRow.modelData.id
            title: templateRow.modelData.title
            purpose: templateRow.modelData.purpose
            welcome: templateRow.modelData.kind === "welcome"
            file: templateRow.modelData.url
            Layout.fillWidth: true
        }
    }
}
