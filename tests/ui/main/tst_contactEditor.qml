import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Testing

// The contact editor on the real store, with system contacts that record every write.
RzTestCase {
    id: testCase
    name: "ContactEditor"
    when: windowShown
    width: 800
    height: 700

    Component {
        id: editorComponent
        ContactEditor {}
    }

    property int doneCount: 0

    FontMetrics {
        id: lineMetrics
    }

    function init() {
        doneCount = 0
        Store.contacts.saveToAppleContacts = false
        Harness.failSystemContactWrites("")
        Harness.setOwnContacts([
            { firstName: "Anna", lastName: "Alt", phone: "030 111" },
            { firstName: "Bernd", lastName: "Brandt", phone: "030 222", vip: true, linked: "karte-b" }
        ])
    }

    // A new contact with the number, or the own contact with that id.
    function open(properties) {
        const editor = createTemporaryObject(editorComponent, testCase)
        verify(editor !== null)
        editor.done.connect(() => ++testCase.doneCount)
        if (properties.contactId !== undefined)
            editor.openEditing(properties.contactId)
        else
            editor.openNew(properties.phone)
        tryVerify(() => editor.opened)
        return editor
    }

    function field(editor, name) {
        return findChild(editor, name)
    }

    function typeInto(item, text) {
        mouseClick(item)
        for (const c of text)
            keyClick(c)
    }

    function test_aNewContactNeedsANumberThatIsNotBlank() {
        const editor = open({ phone: "" })
        compare(findChild(editor, "editorTitle").text, "Neuer Kontakt")
        verify(field(editor, "firstName").activeFocus, "the first name takes the keyboard")
        const save = field(editor, "saveButton")
        verify(!save.enabled)
        typeInto(field(editor, "phone"), "  ")
        verify(!save.enabled)
        keyClick(Qt.Key_Return)
        verify(editor.opened, "Return does nothing without a number")
        compare(Harness.ownContacts().length, 2)
        keyClick(Qt.Key_7)
        verify(save.enabled)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        tryVerify(() => !editor.visible)
        compare(doneCount, 1)
        const stored = Harness.ownContacts()
        compare(stored.length, 3)
        compare(stored[2].phone, "  7 ", "stored as typed, blanks and all")
        compare(stored[2].firstName, "")
        compare(stored[2].vip, undefined)
    }

    function test_cancellingAddsNothing() {
        for (const cancel of ["escape", "button"]) {
            const editor = open({ phone: "0301234" })
            typeInto(field(editor, "firstName"), "Xaver")
            if (cancel === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(field(editor, "cancelButton"))
            tryVerify(() => !editor.visible, 2000, cancel)
            compare(Harness.ownContacts().length, 2, cancel)
        }
        compare(doneCount, 2)
    }

    function test_returnInTheNotesStartsALineAndCtrlReturnSaves() {
        const editor = open({ phone: "0301234" })
        typeInto(field(editor, "notes"), "a")
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_B)
        verify(editor.opened)
        compare(field(editor, "notes").text, "a\nb")
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        tryVerify(() => !editor.visible)
        compare(Harness.ownContacts()[2].notes, "a\nb")
    }

    function test_editingReplacesTheContactInItsPlaceAndKeepsVIPNoneOrTrue() {
        const cases = [
            { tag: "untouched", row: 0, clicks: 0, vip: undefined },
            { tag: "on and off again", row: 0, clicks: 2, vip: undefined },
            { tag: "on", row: 0, clicks: 1, vip: true },
            { tag: "off stores none, never false", row: 1, clicks: 1, vip: undefined }
        ]
        for (const c of cases) {
            init()
            const before = Harness.ownContacts()
            const editor = open({ contactId: before[c.row].id })
            compare(findChild(editor, "editorTitle").text, "Kontakt bearbeiten", c.tag)
            compare(field(editor, "phone").text, before[c.row].phone, c.tag)
            compare(field(editor, "vip").checked, before[c.row].vip === true, c.tag)
            verify(field(editor, "vip").height < 40, "the switch keeps its size beside its long text")
            for (let i = 0; i < c.clicks; ++i) {
                mouseClick(field(editor, "vip"))
            }
            mouseClick(field(editor, "saveButton"))
            tryVerify(() => !editor.visible, 2000, c.tag)
            const after = Harness.ownContacts()
            compare(after.length, 2, c.tag)
            compare(after[c.row].id, before[c.row].id, c.tag)
            compare(after[c.row].vip, c.vip, c.tag)
            compare(after[1 - c.row].id, before[1 - c.row].id, c.tag)
        }
    }

    // "Favorit" and "VIP" are built alike: the switches line up with the fields above them,
    // their texts with each other, and each text's first line is centred on its switch, in
    // both appearances.
    function test_theSwitchesAndTheirTextsLineUp() {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const editor = open({ phone: "" })
            const favorite = field(editor, "favorite")
            const vip = field(editor, "vip")
            const favoriteText = field(editor, "favoriteText")
            const vipText = field(editor, "vipText")
            verify(favoriteText !== null && vipText !== null, "each switch has its text beside it")
            waitForItemPolished(editor.contentItem)
            const left = (item) => Math.round(item.mapToItem(editor.contentItem, 0, 0).x)
            // Under the fields' left edge (the style draws the switch a few points in).
            verify(Math.abs(left(favorite.indicator) - left(field(editor, "phone"))) <= 4,
                   appearance + ": switch at " + left(favorite.indicator) + ", field at " + left(field(editor, "phone")))
            compare(left(vip.indicator), left(favorite.indicator), appearance)
            compare(left(vipText), left(favoriteText), appearance)
            verify(vipText.lineCount > 1, "the long text wraps beside its switch")
            for (const [control, text] of [[favorite, favoriteText], [vip, vipText]]) {
                const indicator = control.indicator
                const switchMiddle = indicator.mapToItem(editor.contentItem, 0, indicator.height / 2).y
                lineMetrics.font = text.font
                const lineMiddle = text.mapToItem(editor.contentItem, 0, text.topPadding + lineMetrics.height / 2).y
                verify(Math.abs(switchMiddle - lineMiddle) <= 2,
                       text.text + ": switch middle " + switchMiddle + ", first line middle " + lineMiddle)
            }
            editor.close()
            tryVerify(() => !editor.visible)
            editor.destroy()
            wait(0)
        }
        Harness.appearance = "light"
    }

    function test_theSystemContactsHintAndTheNumberBeforeTheEdit() {
        let editor = open({ phone: "040 1" })
        verify(!field(editor, "systemContactsHint").visible, "no line while saving there is off")
        Store.contacts.saveToAppleContacts = true
        verify(field(editor, "systemContactsHint").visible)
        compare(field(editor, "systemContactsHintText").text, "Wird auch in den Systemkontakten gespeichert")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !editor.visible)

        const bernd = Harness.ownContacts()[1]
        editor = open({ contactId: bernd.id })
        compare(field(editor, "systemContactsHintText").text,
                "Mit den Systemkontakten verknüpft – Änderungen werden übernommen")
        const writes = Harness.systemContactWrites().length
        const phoneField = field(editor, "phone")
        phoneField.forceActiveFocus()
        phoneField.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of "030 223")
            keyClick(c)
        mouseClick(field(editor, "saveButton"))
        tryVerify(() => Harness.systemContactWrites().length === writes + 1)
        compare(Harness.systemContactWrites()[writes], "030 222", "the number the contact had when the editor opened")
        compare(Harness.ownContacts()[1].phone, "030 223")
    }

    function test_pastedTextOfAnyKindIsKeptAsTyped() {
        const editor = open({ phone: "" })
        const texts = {
            firstName: "\"Zitat\" 'einfach' <b>fett</b> \\",
            lastName: "👍🏽 🇩🇪 é",
            phone: "+49 (30) 123\u200E#31#",
            email: "שלום@example.org"
        }
        for (const name in texts) {
            Harness.setClipboardText(texts[name])
            mouseClick(field(editor, name))
            keySequence(StandardKey.Paste)
            compare(field(editor, name).text, texts[name], name)
        }
        const notes = "Zeile\u0001\u0007\t„Notiz“\n".repeat(5000)
        field(editor, "notes").text = notes
        mouseClick(field(editor, "saveButton"))
        tryVerify(() => !editor.visible)
        const stored = Harness.ownContacts()[2]
        for (const name in texts)
            compare(stored[name], texts[name], name)
        compare(stored.notes, notes)
    }
}
