import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The quick-action page and its editor sheet by clicks and keys: a section and a button made
// through the sheet, edited, moved up and into another section through the menu, a section
// with buttons deleted after its question, the greyed look while the panel is off, limits,
// incomplete buttons and what the sheet refuses.
RzTestCase {
    id: testCase
    name: "QuickActionsPage"
    when: windowShown
    width: 900
    height: 1400

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1400
            page: SettingsPage.Value.quickActions
        }
    }

    // The page in a window at the main window's narrowest.
    Component {
        id: narrowComponent
        Window {
            width: 340
            height: 700
            visible: true
            SettingsPageView {
                anchors.fill: parent
                page: SettingsPage.Value.quickActions
            }
        }
    }

    readonly property var quick: Store.settings.quickActions

    function init() {
        Harness.setGreetingCount(2)
        Harness.setQuickActions(JSON.stringify({ enabled: true, maxPerSection: 20,
                                                 sections: [{ name: "Abschnitt 1", actions: [] }] }))
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }
    function click(item) {
        verify(item !== null, "no such item")
        verify(item.visible && item.enabled, item.objectName + " cannot be clicked")
        mouseClick(item, item.width / 2, item.height / 2)
        // Rows and sections are made anew when the list changes; the old ones go now.
        wait(0)
    }
    // Scrolls the sheet's form so that the item shows, as a user would before clicking it.
    function reveal(sheet, item) {
        const flick = findChild(sheet.contentItem, "editorForm").contentItem
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(top - 20, flick.contentHeight - flick.height))
        waitForRendering(sheet.contentItem)
    }
    function section(view, index) {
        const found = findChild(view, "section-" + index)
        verify(found !== null, "section " + index)
        return found
    }
    function row(view, sectionIndex, position) {
        const found = findChild(section(view, sectionIndex), "action-" + position)
        verify(found !== null, "row " + position + " of section " + sectionIndex)
        return found
    }
    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }
    function revealInPage(view, item) {
        const flick = findChild(view, "quickActionSettings").contentItem
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(top - 20, flick.contentHeight - flick.height))
        waitForRendering(view)
    }
    function editor(view) {
        return findChild(view, "quickActionEditor")
    }
    function openedEditor(view) {
        const sheet = editor(view)
        tryCompare(sheet, "opened", true)
        waitForRendering(sheet.contentItem)
        return sheet
    }
    function captions(index) {
        return quick.sections[index].actions.map((a) => a.alias)
    }
    function withButtons(sections) {
        Harness.setQuickActions(JSON.stringify({ enabled: true, maxPerSection: 20, sections: sections.map((s) => ({
            name: s.name, actions: s.buttons.map((alias) => ({ alias: alias, kind: "reject" })) })) }))
    }

    function test_aSectionAndAForwardButtonMadeThroughTheSheet() {
        const view = make()
        click(findChild(view, "addSection"))
        compare(quick.sections.length, 2)
        compare(quick.sections[1].name, "Abschnitt 2")
        tryCompare(findChild(section(view, 1), "sectionHeader"), "text", "Abschnitt 2 · 0 von 20 Knöpfen")

        click(findChild(section(view, 1), "addButton"))
        const sheet = openedEditor(view)
        compare(sheet.width, 540)
        const save = findChild(sheet.contentItem, "saveButton")
        compare(save.text, "Hinzufügen")
        verify(!save.enabled)
        compare(findChild(sheet.contentItem, "missingLabel").text, "Bitte einen Namen für den Knopf eingeben.")

        // The field has the focus when the sheet opens.
        typeText("  Zentrale  ")
        compare(findChild(sheet.contentItem, "missingLabel").text, "Bitte eine Ansage wählen.")
        verify(findChild(sheet.contentItem, "stepGreeting").visible)
        reveal(sheet, findChild(sheet.contentItem, "kind-forward"))
        click(findChild(sheet.contentItem, "kind-forward"))
        verify(!findChild(sheet.contentItem, "stepGreeting").visible)
        verify(findChild(sheet.contentItem, "stepNumber").visible)
        compare(findChild(sheet.contentItem, "stepKind").footer,
                "Der Anruf wird an die Nummer weitergeleitet, die du unten einträgst. Es wird keine Ansage abgespielt.")
        compare(findChild(sheet.contentItem, "stepVisibility").footer,
                "Im laufenden Gespräch: Das Gespräch wird an die Nummer übergeben (Vermitteln). Klappt das nicht, läuft es bei dir weiter und ein Hinweis erscheint.")
        compare(findChild(sheet.contentItem, "missingLabel").text, "Bitte die Nummer eingeben, an die weitergeleitet wird.")

        reveal(sheet, findChild(sheet.contentItem, "numberField"))
        click(findChild(sheet.contentItem, "numberField"))
        typeText("030 FLORIST")
        compare(findChild(sheet.contentItem, "missingLabel").text,
                "Die Nummer darf nur Ziffern, Leerzeichen und + * # - / ( ) . enthalten.")
        verify(!save.enabled)
        for (let i = 0; i < 7; ++i)
            keyClick(Qt.Key_Backspace)
        typeText("1234567 ")
        verify(!findChild(sheet.contentItem, "missingLabel").visible)
        verify(save.enabled)
        click(save)
        tryCompare(sheet, "visible", false)

        compare(captions(1), ["Zentrale"])
        compare(quick.sections[1].actions[0].forwardNumber, "030 1234567")
        compare(quick.sections[1].actions[0].kind, "forward")
        const made = row(view, 1, 0)
        compare(findChild(made, "actionTitle").text, "Zentrale")
        compare(findChild(made, "actionDetail").text, "Weiterleiten an 030 1234567")
        compare(findChild(made, "actionWhere").text, "Sichtbar: beim Klingeln, beim Anklopfen, im Gespräch")
        compare(findChild(made, "kindSymbol").symbol, "arrow.turn.up.right")
        compare(findChild(section(view, 1), "sectionHeader").text, "Abschnitt 2 · 1 von 20 Knöpfen")
        const stored = JSON.parse(Harness.preferencesText()).quickActions
        compare(stored.sections[1].actions[0].alias, "Zentrale")
    }

    function test_aButtonEditedSavedAndCancelled() {
        withButtons([{ name: "Kunden", buttons: ["Später"] }])
        const view = make()
        click(findChild(row(view, 0, 0), "editButton"))
        let sheet = openedEditor(view)
        compare(findChild(sheet.contentItem, "saveButton").text, "Sichern")
        compare(findChild(sheet.contentItem, "aliasField").text, "Später")
        verify(findChild(sheet.contentItem, "kind-reject").checked)
        verify(!findChild(sheet.contentItem, "stepGreeting").visible && !findChild(sheet.contentItem, "stepNumber").visible)
        compare(findChild(sheet.contentItem, "stepVisibility").header, "4. Wann soll der Knopf zu sehen sein?")

        // A greeting kind: the picker offers "Bitte wählen …" and the greetings.
        reveal(sheet, findChild(sheet.contentItem, "kind-hangUp"))
        click(findChild(sheet.contentItem, "kind-hangUp"))
        const picker = findChild(sheet.contentItem, "greetingPicker")
        compare(picker.currentIndex, 0)
        compare(picker.count, 3)
        reveal(sheet, picker)
        click(picker)
        tryCompare(picker.popup, "opened", true)
        waitForRendering(picker.popup.contentItem)
        click(picker.popup.contentItem.itemAtIndex(2))
        tryCompare(picker.popup, "visible", false)
        reveal(sheet, findChild(sheet.contentItem, "showWaitingSwitch"))
        click(findChild(sheet.contentItem, "showWaitingSwitch"))
        click(findChild(sheet.contentItem, "showInCallSwitch"))
        keyClick(Qt.Key_Return)
        tryCompare(sheet, "visible", false)

        compare(quick.sections[0].actions[0].kind, "hangUp")
        const shown = row(view, 0, 0)
        compare(findChild(shown, "actionDetail").text, "Ansage, dann auflegen · Ansage „Ansage 2“")
        compare(findChild(shown, "actionWhere").text, "Sichtbar: beim Klingeln")

        // "Abbrechen" after edits leaves the button as it was.
        click(findChild(shown, "editButton"))
        sheet = openedEditor(view)
        typeText("xyz")
        click(findChild(sheet.contentItem, "cancelButton"))
        tryCompare(sheet, "visible", false)
        compare(captions(0), ["Später"])
        // Escape too.
        click(findChild(row(view, 0, 0), "editButton"))
        sheet = openedEditor(view)
        typeText("xyz")
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
        compare(captions(0), ["Später"])
    }

    function test_aButtonMovedUpAndIntoAnotherSectionThroughItsMenu() {
        withButtons([{ name: "Kunden", buttons: ["A", "B", "C"] }, { name: "", buttons: ["X"] }])
        const view = make()
        verify(!findChild(row(view, 0, 0), "actionUp").enabled)
        verify(!findChild(row(view, 0, 2), "actionDown").enabled)
        click(findChild(row(view, 0, 1), "actionUp"))
        compare(captions(0), ["B", "A", "C"])
        click(findChild(row(view, 0, 0), "actionDown"))
        compare(captions(0), ["A", "B", "C"])

        const target = quick.sections[1].id
        click(findChild(row(view, 0, 1), "actionMenu"))
        const menu = findChild(row(view, 0, 1), "actionMenuPopup")
        tryCompare(menu, "opened", true)
        waitForRendering(menu.contentItem)
        compare(menu.itemAt(0).text, "In „Abschnitt“ verschieben")
        click(menu.itemAt(0))
        compare(captions(0), ["A", "C"])
        compare(captions(1), ["X", "B"])
        tryCompare(findChild(section(view, 1), "sectionHeader"), "text", "Abschnitt 2 · 2 von 20 Knöpfen")

        // A full section is offered but cannot be chosen.
        quick.maxPerSection = 2
        click(findChild(row(view, 0, 0), "actionMenu"))
        const second = findChild(row(view, 0, 0), "actionMenuPopup")
        tryCompare(second, "opened", true)
        verify(!second.itemAt(0).enabled)
        compare(second.itemAt(2).text, "Löschen")
        click(second.itemAt(2))
        compare(captions(0), ["C"])
        verify(!findChild(section(view, 1), "addButton").enabled)
        verify(target !== "")
    }

    function test_aSectionWithButtonsIsDeletedAfterItsQuestion() {
        withButtons([{ name: "Privat", buttons: ["A", "B", "C"] }, { name: "Leer", buttons: [] },
                     { name: "Kunden", buttons: ["K"] }])
        const view = make()
        verify(!findChild(section(view, 0), "sectionUp").enabled)
        verify(!findChild(section(view, 2), "sectionDown").enabled)
        click(findChild(section(view, 2), "sectionUp"))
        compare(quick.sections.map((s) => s.name), ["Privat", "Kunden", "Leer"])

        // An empty section goes at once.
        click(findChild(section(view, 2), "sectionDelete"))
        compare(quick.sections.map((s) => s.name), ["Privat", "Kunden"])

        const question = findChild(view, "deleteSectionConfirmation")
        click(findChild(section(view, 0), "sectionDelete"))
        tryCompare(question, "opened", true)
        compare(question.title, "Abschnitt mit allen Knöpfen löschen?")
        compare(question.message, "„Privat“ und seine 3 Knöpfe werden entfernt.")
        click(findChild(question.footer, "confirmationCancel"))
        tryCompare(question, "visible", false)
        compare(quick.sections.length, 2)

        click(findChild(section(view, 0), "sectionDelete"))
        tryCompare(question, "opened", true)
        click(findChild(question.footer, "confirmationConfirm"))
        tryCompare(question, "visible", false)
        compare(quick.sections.map((s) => s.name), ["Kunden"])
        tryVerify(() => !findChild(section(view, 0), "sectionDelete").enabled, 1000, "the only section stays")
    }

    function test_withThePanelOffTheLookIsGreyedAndTheSectionsStayEditable() {
        const view = make()
        verify(findChild(view, "lookSection").enabled)
        click(findChild(view, "enabledSwitch"))
        compare(quick.enabled, false)
        verify(!findChild(view, "lookSection").enabled)
        verify(!findChild(view, "limitStepper").enabled)
        verify(findChild(section(view, 0), "addButton").enabled)
        verify(findChild(section(view, 0), "sectionName").enabled)
        verify(findChild(view, "addSection").enabled)
    }

    function test_theLookEditsTheStoredSettings() {
        const view = make()
        click(findChild(findChild(view, "sidePicker"), "segment2"))
        compare(quick.side, "bottom")
        click(findChild(view, "showOnWaitingSwitch"))
        compare(quick.showOnWaiting, false)
        const stepper = findChild(view, "limitStepper")
        click(stepper.down.indicator)
        compare(quick.maxPerSection, 19)
        compare(findChild(view, "limitLabel").text, "Höchstens 19 Knöpfe je Abschnitt")
    }

    function test_aLoweredLimitKeepsEveryButton() {
        withButtons([{ name: "Viel", buttons: ["1", "2", "3", "4", "5", "6", "7", "8"] }])
        quick.maxPerSection = 5
        const view = make()
        compare(findChild(section(view, 0), "sectionHeader").text, "Abschnitt 1 · 8 von 5 Knöpfen")
        verify(!findChild(section(view, 0), "addButton").enabled)
        // An existing button is still saved.
        click(findChild(row(view, 0, 7), "editButton"))
        const sheet = openedEditor(view)
        typeText("!")
        keyClick(Qt.Key_Return)
        tryCompare(sheet, "visible", false)
        compare(quick.sections[0].actions[7].alias, "8!")
    }

    function test_anIncompleteButtonShowsWhatItLacksInOrange() {
        Harness.setQuickActions(JSON.stringify({ enabled: true, sections: [{ name: "A", actions: [
            { alias: "", kind: "record" }, { alias: "Nie", kind: "reject", showRinging: false, showWaiting: false,
                                              showInCall: false } ] }] }))
        const view = make()
        const lacking = row(view, 0, 0)
        compare(findChild(lacking, "actionTitle").text, "Ohne Namen")
        compare(findChild(lacking, "actionDetail").text, "Bitte einen Namen für den Knopf eingeben.")
        compare(findChild(lacking, "actionDetail").color, SystemColors.orange)
        compare(findChild(lacking, "kindSymbol").color, SystemColors.orange)
        compare(findChild(lacking, "kindSymbol").symbol, "recordingtape")
        const nowhere = row(view, 0, 1)
        compare(findChild(nowhere, "actionWhere").text, "Nirgends sichtbar")
        compare(findChild(nowhere, "actionDetail").text, "Ablehnen")
        compare(findChild(nowhere, "kindSymbol").color, Theme.accentColor)
    }

    // In a narrow window a button's caption reads whole: its commands stand below its texts.
    function test_aButtonsCaptionReadsWholeInANarrowWindow() {
        withButtons([{ name: "Kunden", buttons: ["Rückruf anbieten", "Später bitte"] }])
        const window = createTemporaryObject(narrowComponent, testCase)
        verify(window !== null)
        const view = window.contentItem.children[0]
        waitForRendering(view)
        for (const position of [0, 1]) {
            const button = row(view, 0, position)
            const title = findChild(button, "actionTitle")
            const edit = findChild(button, "editButton")
            waitForItemPolished(button)
            verify(!title.truncated, title.text + " ends in …, " + title.width + " wide")
            verify(edit.mapToItem(button, 0, 0).y >= findChild(button, "actionWhere").mapToItem(button, 0, 0).y
                   + findChild(button, "actionWhere").height, "Bearbeiten below the texts")
        }
    }

    function test_aSectionNameIsCutTo30Characters() {
        const view = make()
        const field = findChild(section(view, 0), "sectionName")
        click(field)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        typeText("Kunden und Lieferanten aus Berlin")
        compare(quick.sections[0].name, "Kunden und Lieferanten aus Ber")
        compare(field.text, "Kunden und Lieferanten aus Ber")
    }

    function test_tenSectionsAtMost() {
        Harness.setQuickActions(JSON.stringify({ sections: [1, 2, 3, 4, 5, 6, 7, 8, 9].map(
            (n) => ({ name: "Abschnitt " + n, actions: [] })) }))
        const view = make()
        revealInPage(view, findChild(view, "addSection"))
        click(findChild(view, "addSection"))
        compare(quick.sections.length, 10)
        compare(quick.sections[9].name, "Abschnitt 10")
        verify(!findChild(view, "addSection").enabled)
    }

    function test_noGreetingsShowTheHintAndBlockSaving() {
        Harness.setGreetingCount(0)
        const view = make()
        click(findChild(section(view, 0), "addButton"))
        const sheet = openedEditor(view)
        typeText("Rueckruf")
        verify(findChild(sheet.contentItem, "noGreetingHint").visible)
        compare(findChild(sheet.contentItem, "missingLabel").text, "Bitte eine Ansage wählen.")
        verify(!findChild(sheet.contentItem, "saveButton").enabled)
        reveal(sheet, findChild(sheet.contentItem, "kind-reject"))
        click(findChild(sheet.contentItem, "kind-reject"))
        verify(!findChild(sheet.contentItem, "stepGreeting").visible)
        verify(findChild(sheet.contentItem, "saveButton").enabled)
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
        compare(quick.sections[0].actions.length, 0)
    }
}
