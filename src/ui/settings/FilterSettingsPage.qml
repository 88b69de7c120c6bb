import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "VIP & Sperrliste": the contacts marked as VIP with their "Entfernen", the block
// list with "Entsperren" and the row that adds a number, the switch for withheld numbers and
// what happens to a blocked call. The store keeps every change at once; the page keeps only
// the two texts being typed.
SettingsForm {
    id: page

    readonly property var filter: FilterRules.callFilter

    objectName: "filterSettings"

    GreetingChoices {
        id: choices
        store: Store
    }

    FormSection {
        objectName: "vipSection"
        header: "VIP – kommen immer durch"
        footer: "Bei VIPs klingelt es immer – auch im Urlaubsmodus, außerhalb der Geschäftszeiten und bei „Sofort bei jedem Anruf“."
        Layout.fillWidth: true

        Label {
            objectName: "noVips"
            visible: vipRows.count === 0
            text: "Noch keine VIPs. Markiere Kontakte per Rechtsklick unter „Kontakte“ → „Als VIP markieren“ oder im Kontakt-Fenster."
            color: palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            id: vipRows
            model: Store.contacts.vips

            EntryRow {
                // The contact's roles: id, displayName, phone.
                required property var model
                objectName: "vip-" + model.id
                symbol: "star.circle.fill"
                symbolColor: SystemColors.yellow
                title: model.displayName
                subtitle: model.phone
                copyNumber: model.phone
                buttonText: "Entfernen"
                onActivated: Store.contacts.setVIP(model.id, false)
            }
        }
    }

    FormSection {
        objectName: "blockSection"
        header: "Sperrliste"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            objectName: "blockFooter"
            summary: "Nummern sperren geht auch per Rechtsklick in der Anrufliste."
            details: summary + " Wichtig: Klingeln an der FRITZ!Box noch andere Telefone mit, klingeln diese bei "
                + "„Am Computer nicht klingeln lassen“ weiter. „Annehmen und sofort auflegen“ bzw. „Ansage, dann "
                + "auflegen“ beenden den Anruf für alle Telefone. Eine Sperre für alle Geräte gibt es auch direkt in "
                + "der FRITZ!Box (Telefonie → Rufbehandlung → Rufsperren)."
        }

        Repeater {
            model: Store.blocking.numbers

            EntryRow {
                // The entry's roles: id, number, label.
                required property var model
                objectName: "blocked-" + model.id
                symbol: "hand.raised.fill"
                symbolColor: SystemColors.red
                title: FilterRules.rowTitle(model.number, model.label)
                subtitle: FilterRules.rowSubtitle(model.number, model.label)
                copyNumber: model.number
                buttonText: "Entsperren"
                onActivated: Store.blocking.removeBlocked(model.id)
            }
        }
        RowLayout {
            objectName: "addRow"
            spacing: 8
            Layout.fillWidth: true

            TextField {
                id: numberField
                objectName: "newNumber"
                placeholderText: FilterRules.numberPrompt
                Accessible.name: "Nummer"
                Layout.fillWidth: true
                Layout.preferredWidth: 3
                onAccepted: if (blockButton.enabled) blockButton.clicked()
            }
            TextField {
                id: labelField
                objectName: "newLabel"
                placeholderText: "optional, z. B. Werbung"
                Accessible.name: "Bezeichnung"
                Layout.fillWidth: true
                Layout.preferredWidth: 3
                onAccepted: if (blockButton.enabled) blockButton.clicked()
            }
            Button {
                id: blockButton
                objectName: "blockButton"
                text: "Sperren"
                enabled: FilterRules.canBlock(numberField.text)
                onClicked: {
                    Store.blocking.addBlocked(numberField.text, labelField.text)
                    numberField.clear()
                    labelField.clear()
                }
            }
        }
        SwitchRow {
            objectName: "blockAnonymous"
            text: "Anrufe mit unterdrückter Nummer sperren"
            checked: page.filter.blockAnonymous
            onToggled: (on) => page.filter.blockAnonymous = on
        }
        FormRow {
            label: "Gesperrte Anrufe"
            ComboBox {
                objectName: "blockAction"
                Layout.maximumWidth: 340
                model: FilterRules.actionLabels
                currentIndex: FilterRules.actions.indexOf(page.filter.action)
                Accessible.name: "Gesperrte Anrufe"
                onActivated: (index) => page.filter.action = FilterRules.actions[index]
            }
        }
        FormRow {
            objectName: "greetingRow"
            visible: page.filter.action === "announcement"
            label: "Ansage"
            ComboBox {
                objectName: "blockGreeting"
                Layout.maximumWidth: 340
                model: choices.names
                currentIndex: choices.ids.indexOf(page.filter.greetingID)
                Accessible.name: "Ansage"
                onActivated: (index) => page.filter.greetingID = choices.ids[index]
            }
        }
    }

    // One entry of a list: its symbol, the title and (when there is one) the number below it,
    // both selectable and with the copy menu of the number, and the button at the right.
    component EntryRow: RowLayout {
        id: row

        property string symbol
        property color symbolColor
        property string title
        property string subtitle
        // The number the copy menu copies.
        property string copyNumber
        property string buttonText
        signal activated()

        spacing: 10
        Layout.fillWidth: true

        SymbolIcon {
            symbol: row.symbol
            size: TextStyles.title3 + 2
            color: row.symbolColor
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            SelectableText {
                objectName: "title"
                text: row.title
                horizontalAlignment: TextEdit.AlignLeft
                Layout.fillWidth: true
                CopyNumberMenu {
                    anchors.fill: parent
                    number: row.copyNumber
                }
            }
            SelectableText {
                objectName: "subtitle"
                visible: row.subtitle !== ""
                text: row.subtitle
                pixelSize: TextStyles.caption
                color: palette.placeholderText
                horizontalAlignment: TextEdit.AlignLeft
                Layout.fillWidth: true
                CopyNumberMenu {
                    anchors.fill: parent
                    number: row.copyNumber
                }
            }
        }
        Button {
            objectName: "rowButton"
            text: row.buttonText
            flat: true
            onClicked: row.activated()
        }
    }
}
