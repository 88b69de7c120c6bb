import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Aktionstasten": whether the call window shows the quick-action panel, where and
// when, and the panel's sections with their buttons. The buttons are made and changed in
// the editor sheet. Every change goes through the store's quick-action object, which builds
// the whole new value and stores it at once; the page keeps only which sheet or question is
// open.
SettingsForm {
    id: page

    objectName: "quickActionSettings"

    readonly property var quick: Store.settings.quickActions
    readonly property var sides: ["left", "right", "bottom"]

    function openEditor(sectionId, action, isNew) {
        editor.edit(sectionId, action, isNew)
    }

    function askToDelete(sectionId, name, count) {
        if (count === 0) {
            page.quick.removeSection(sectionId)
            return
        }
        confirmation.sectionId = sectionId
        confirmation.message = pageTexts.deleteMessage(name, count)
        confirmation.open()
    }

    QuickActionPage {
        id: pageTexts
        store: Store
    }

    Label {
        objectName: "shownPartlyNotice"
        visible: page.quick.shownPartly
        text: "Ein Teil der gespeicherten Aktionstasten ist nicht lesbar (zu viele Abschnitte oder Knöpfe, doppelte oder unbekannte Einträge, zu lange Namen). Hier steht, was gültig ist. Die gespeicherten Daten bleiben, wie sie sind, bis du hier etwas änderst – dann wird nur das Gezeigte gespeichert."
        color: SystemColors.orange
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    FormSection {
        footer: "Wenn es klingelt, beim Anklopfen und im Gespräch siehst du neben dem Anruf deine Knöpfe – z. B. „Rückruf“, „Im Gespräch“ oder „Weiterleiten“. Ein Klick, und ReziziRiza erledigt den Rest. Bei jedem Knopf stellst du ein, wann er zu sehen ist."
        Layout.fillWidth: true

        SwitchRow {
            objectName: "enabled"
            text: "Aktionstasten im Anruffenster zeigen"
            checked: page.quick.enabled
            onToggled: (on) => page.quick.enabled = on
        }
    }

    FormSection {
        objectName: "lookSection"
        header: "So sieht es aus"
        enabled: page.quick.enabled
        Layout.fillWidth: true

        FormRow {
            label: "Wo steht die Leiste?"
            SegmentedControl {
                objectName: "sidePicker"
                model: ["Links", "Rechts", "Unten"]
                currentIndex: page.sides.indexOf(page.quick.side)
                onActivated: (index) => {
                    page.quick.side = page.sides[index]
                    currentIndex = Qt.binding(() => page.sides.indexOf(page.quick.side))
                }
            }
        }
        FormRow {
            label: "Wenn es klingelt"
            ComboBox {
                objectName: "startVisiblePicker"
                model: ["Knöpfe sofort zeigen", "Erst auf Klick („Aktionen“)"]
                currentIndex: page.quick.startVisible ? 0 : 1
                Accessible.name: "Wenn es klingelt"
                Layout.maximumWidth: 300
                onActivated: (index) => page.quick.startVisible = index === 0
            }
        }
        SwitchRow {
            objectName: "showOnWaiting"
            text: "Auch beim Anklopfen zeigen (du telefonierst schon)"
            checked: page.quick.showOnWaiting
            onToggled: (on) => page.quick.showOnWaiting = on
        }
        SwitchRow {
            objectName: "showInCall"
            text: "Auch im laufenden Gespräch zeigen"
            checked: page.quick.showInCall
            onToggled: (on) => page.quick.showInCall = on
        }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            Label {
                objectName: "limitLabel"
                text: pageTexts.limitLabel(page.quick.maxPerSection)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            SpinBox {
                objectName: "limitStepper"
                from: 1
                to: 60
                value: page.quick.maxPerSection
                Accessible.name: "Höchstens Knöpfe je Abschnitt"
                onValueModified: {
                    page.quick.maxPerSection = value
                    value = Qt.binding(() => page.quick.maxPerSection)
                }
            }
        }
    }

    Repeater {
        model: page.quick.sections
        onItemAdded: (index, item) => {
            item.editRequested.connect(page.openEditor)
            item.deleteRequested.connect(page.askToDelete)
        }

        SectionView {
            required property var modelData
            required property int index
            section: modelData
            sectionIndex: index
            Layout.fillWidth: true
        }
    }

    FormSection {
        footer: "Abschnitte sind die Reiter in der Leiste, z. B. „Kunden“ und „Privat“. Höchstens " + page.quick.maxSections + "."
        Layout.fillWidth: true

        Button {
            objectName: "addSection"
            flat: true
            enabled: page.quick.sections.length < page.quick.maxSections
            Accessible.name: "Abschnitt hinzufügen"
            onClicked: page.quick.addSection()
            contentItem: SymbolLabel {
                symbol: "plus.rectangle.on.rectangle"
                text: "Abschnitt hinzufügen"
                color: parent.enabled ? Theme.accentColor : palette.placeholderText
            }
        }
    }

    FormSection {
        objectName: "goodToKnow"
        header: "Gut zu wissen"
        Layout.fillWidth: true

        Repeater {
            model: [
                {
                    symbol: "info.circle",
                    text: "Für eine Ansage nimmt ReziziRiza den Anruf an. Für den Anrufer ist das ein angenommenes Gespräch."
                },
                {
                    symbol: "recordingtape",
                    text: "Ansagen legst du unter „Ansagen, Wartemusik & Anrufbeantworter“ an: selbst aufnehmen, fertige Ansage übernehmen, Datei laden oder Text vorlesen lassen."
                },
                {
                    symbol: "arrow.turn.up.right",
                    text: "Weiterleiten läuft über deinen Anschluss – die Verbindung zur Zielnummer bezahlst du. Probiere es einmal mit einem eigenen Anruf aus (z. B. vom Handy), ob deine FRITZ!Box die Weiterleitung annimmt."
                },
                {
                    symbol: "keyboard",
                    text: "Die ersten 9 Knöpfe eines Abschnitts gehen auch mit Strg+1 bis Strg+9."
                }
            ]

            SymbolLabel {
                required property var modelData
                symbol: modelData.symbol
                text: modelData.text
                color: palette.placeholderText
                pixelSize: TextStyles.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    QuickActionEditor {
        id: editor
        texts: pageTexts
        onSaveRequested: (sectionId, action) => {
            if (!page.quick.saveAction(sectionId, action)) {
                editor.failure = Store.error
                Store.clearError()
            }
        }
    }

    ConfirmationDialog {
        id: confirmation
        objectName: "deleteSectionConfirmation"
        property string sectionId
        title: "Abschnitt mit allen Knöpfen löschen?"
        confirmText: "Löschen"
        onConfirmed: page.quick.removeSection(sectionId)
    }

    // One section of buttons: its header with the place, the count and the limit, and the
    // buttons to move or delete it; its name; its buttons; "Knopf hinzufügen".
    component SectionView: ColumnLayout {
        id: sectionView

        property var section
        property int sectionIndex
        readonly property var quick: Store.settings.quickActions
        readonly property int count: section.actions.length
        readonly property bool full: count >= quick.maxPerSection

        signal editRequested(string sectionId, var action, bool isNew)
        signal deleteRequested(string sectionId, string name, int count)

        objectName: "section-" + sectionIndex
        spacing: 6

        QuickActionPage {
            id: sectionTexts
            store: Store
        }

        RowLayout {
            spacing: 4
            Layout.fillWidth: true

            Label {
                objectName: "sectionHeader"
                text: sectionTexts.sectionHeader(sectionView.sectionIndex, sectionView.count, sectionView.quick.maxPerSection)
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "sectionUp"
                symbol: "arrow.up"
                tooltip: "Abschnitt nach oben"
                enabled: sectionView.sectionIndex > 0
                onClicked: sectionView.quick.moveSection(sectionView.section.id, -1)
            }
            IconButton {
                objectName: "sectionDown"
                symbol: "arrow.down"
                tooltip: "Abschnitt nach unten"
                enabled: sectionView.sectionIndex < sectionView.quick.sections.length - 1
                onClicked: sectionView.quick.moveSection(sectionView.section.id, 1)
            }
            IconButton {
                objectName: "sectionDelete"
                symbol: "trash"
                tooltip: "Abschnitt löschen"
                tint: SystemColors.red
                enabled: sectionView.quick.sections.length >= 2
                onClicked: sectionView.deleteRequested(sectionView.section.id, sectionView.section.name, sectionView.count)
            }
        }
        Frame {
            padding: 10
            Layout.fillWidth: true

            ColumnLayout {
                width: parent.width
                spacing: 10

                FormRow {
                    label: "Name des Abschnitts"
                    labelWidth: 150
                    TextField {
                        objectName: "sectionName"
                        text: sectionView.section.name
                        Accessible.name: "Name des Abschnitts"
                        onTextEdited: {
                            sectionView.section.name = text
                            // The stored name is cut to 30 characters; the field shows it.
                            if (text !== sectionView.section.name) {
                                const place = Math.min(cursorPosition, sectionView.section.name.length)
                                text = Qt.binding(() => sectionView.section.name)
                                cursorPosition = place
                            }
                        }
                    }
                }
                Repeater {
                    model: sectionView.section.actions
                    onItemAdded: (index, item) => {
                        item.sectionId = sectionView.section.id
                        item.count = Qt.binding(() => sectionView.count)
                        item.editRequested.connect((action) => sectionView.editRequested(sectionView.section.id, action, false))
                    }

                    ActionRow {
                        required property var modelData
                        required property int index
                        action: modelData
                        position: index
                        Layout.fillWidth: true
                    }
                }
                Button {
                    objectName: "addButton"
                    flat: true
                    enabled: !sectionView.full
                    Accessible.name: "Knopf hinzufügen"
                    onClicked: sectionView.editRequested(sectionView.section.id, sectionView.quick.newAction(), true)
                    contentItem: SymbolLabel {
                        symbol: "plus.circle.fill"
                        text: "Knopf hinzufügen"
                        color: parent.enabled ? Theme.accentColor : palette.placeholderText
                    }
                }
            }
        }
    }

    // One button of a section: its symbol, caption, detail or what it lacks, where it shows;
    // "Bearbeiten", up and down, and the menu to move it into another section or delete it.
    // In a narrow window those stand below the texts, which keep the row's width.
    component ActionRow: TextsAndControlsRow {
        id: row

        property var action
        property int position
        property string sectionId
        property int count
        readonly property var quick: Store.settings.quickActions
        readonly property bool incomplete: action.missing !== ""

        signal editRequested(var action)

        objectName: "action-" + position

        QuickActionPage {
            id: rowTexts
            store: Store
        }

        leading: SymbolIcon {
            objectName: "kindSymbol"
            symbol: rowTexts.symbol(row.action.kind)
            size: TextStyles.title3
            color: row.incomplete ? SystemColors.orange : Theme.accentColor
            Layout.preferredWidth: 22
        }
        texts: ColumnLayout {
            spacing: 2

            Label {
                objectName: "actionTitle"
                text: row.action.alias !== "" ? row.action.alias : "Ohne Namen"
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "actionDetail"
                text: row.incomplete ? row.action.missing
                                     : (rowTexts.revision >= 0 ? rowTexts.detail(row.action.kind, row.action.forwardNumber, row.action.greetingID) : "")
                color: row.incomplete ? SystemColors.orange : palette.placeholderText
                font.pixelSize: TextStyles.caption
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "actionWhere"
                text: rowTexts.whereShown(row.action.showRinging, row.action.showWaiting, row.action.showInCall)
                color: palette.placeholderText
                font.pixelSize: TextStyles.caption2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Button {
            objectName: "editButton"
            text: "Bearbeiten"
            onClicked: row.editRequested({ id: row.action.id, alias: row.action.alias, kind: row.action.kind,
                                           greetingID: row.action.greetingID, forwardNumber: row.action.forwardNumber,
                                           showRinging: row.action.showRinging, showWaiting: row.action.showWaiting,
                                           showInCall: row.action.showInCall })
        }
        IconButton {
            objectName: "actionUp"
            symbol: "arrow.up"
            tooltip: "Nach oben"
            enabled: row.position > 0
            onClicked: row.quick.moveAction(row.sectionId, row.action.id, -1)
        }
        IconButton {
            objectName: "actionDown"
            symbol: "arrow.down"
            tooltip: "Nach unten"
            enabled: row.position < row.count - 1
            onClicked: row.quick.moveAction(row.sectionId, row.action.id, 1)
        }
        IconButton {
            id: menuButton
            objectName: "actionMenu"
            symbol: "ellipsis.circle"
            tooltip: "Verschieben oder löschen"
            onClicked: actionMenu.popup(menuButton, 0, menuButton.height)
        }
        FittedMenu {
            id: actionMenu
            objectName: "actionMenuPopup"

            Instantiator {
                model: rowTexts.revision >= 0 && row.sectionId !== "" ? rowTexts.moveTargets(row.sectionId) : []
                delegate: MenuItem {
                    required property var modelData
                    objectName: "moveTo-" + modelData.id
                    text: modelData.title
                    enabled: modelData.enabled
                }
                onObjectAdded: (index, object) => {
                    const target = model[index].id
                    object.triggered.connect(() => row.quick.moveActionToSection(row.action.id, row.sectionId, target))
                    actionMenu.insertItem(index, object)
                }
                onObjectRemoved: (index, object) => actionMenu.removeItem(object)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "deleteAction"
                text: "Löschen"
                palette.windowText: SystemColors.red
                onTriggered: row.quick.removeAction(row.sectionId, row.action.id)
            }
        }
    }

    // A borderless symbol button with its tooltip.
    component IconButton: ToolButton {
        id: iconButton

        property string symbol
        property string tooltip
        property color tint: Theme.accentColor

        flat: true
        padding: 4
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        ToolTip.visible: hovered && tooltip !== ""
        ToolTip.text: tooltip
        ToolTip.delay: 600
        Accessible.name: tooltip

        contentItem: SymbolIcon {
            symbol: iconButton.symbol
            size: TextStyles.body + 2
            color: iconButton.enabled ? iconButton.tint : iconButton.palette.placeholderText
        }
    }
}
