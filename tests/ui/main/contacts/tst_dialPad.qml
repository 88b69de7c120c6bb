import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Call
import ReziziRiza.Shared
import ReziziRiza.Testing

// The dial pad in the real ContentView: typing, the keypad, delete, Escape and Return, the
// suggestions, saving, the captions per call mode, the shrinking field and the call colour.
RzTestCase {
    id: testCase
    name: "DialPadView"
    width: 1000
    height: 680
    when: windowShown

    Component {
        id: contentComponent
        ContentView {}
    }

    function init() {
        App.section = ""
        App.dialNumber = ""
        Phone.lastError = ""
        Harness.phone.reset()
        Harness.setPreference("setupCompleted", true)
        Theme.answerHex = "#30A14E"
        Harness.setOwnContacts([
            { firstName: "Jürgen", lastName: "Brandt", phone: "+49 30 1234 999" },
            { firstName: "Julia", lastName: "Ullmann", phone: "0171 555 01" },
            { firstName: "Eins", lastName: "", phone: "0221 555 03" },
            { firstName: "Zwei", lastName: "", phone: "0221 555 04" },
            { firstName: "Drei", lastName: "", phone: "0221 555 05" },
            { firstName: "Vier", lastName: "", phone: "0221 555 06" },
        ])
        Harness.useRealDialling(false)
        // A call shows as a sheet over the window: offscreen has no second window to raise.
        CallWindowController.separateWindow = false
        Harness.takeDialled()
    }

    function make() {
        const view = createTemporaryObject(contentComponent, testCase, { width: 1000, height: 680 })
        App.section = "dial"
        waitForRendering(view)
        const field = findChild(page(view), "numberField")
        tryVerify(() => field.activeFocus, 2000, "the field takes the keyboard when the page shows")
        return view
    }

    function page(view) {
        return findChild(view, "detailStack").currentItem
    }
    function item(view, name) {
        const found = findChild(page(view), name)
        verify(found !== null, name)
        return found
    }
    function type(text) {
        for (const c of text)
            keyClick(c)
    }
    function suggestions(view) {
        const list = item(view, "suggestions")
        list.forceLayout()
        const shown = []
        for (let i = 0; i < list.count; ++i)
            shown.push(list.itemAtIndex(i))
        return shown
    }

    function test_typingReturnAndEscape() {
        const view = make()
        compare(page(view).title, "Wählen")
        const field = item(view, "numberField")
        type("030 1234")
        compare(App.dialNumber, "030 1234")
        keyClick(Qt.Key_Return)
        compare(Harness.takeDialled(), ["030 1234"])
        compare(field.text, "030 1234", "the field keeps its text after dialling")
        keyClick(Qt.Key_Escape)
        compare(field.text, "")
        compare(App.dialNumber, "")
        verify(field.activeFocus)
        keyClick(Qt.Key_Return)
        compare(Harness.takeDialled(), [], "nothing for an empty field")
    }

    // The style hides a centred placeholder in a focused field, and the field has the focus
    // whenever the page shows: the prompt must stay readable all the same, also at 340 wide.
    function test_thePromptStaysReadableWhileTheFieldIsEmpty_data() {
        return [ { tag: "wide", width: 1000 }, { tag: "narrowest window", width: 340 } ]
    }
    function test_thePromptStaysReadableWhileTheFieldIsEmpty(data) {
        const view = make()
        view.width = data.width
        const field = item(view, "numberField")
        const prompt = item(view, "numberPrompt")
        waitForRendering(view)
        for (const focused of [true, false]) {
            if (!focused)
                item(view, "keypad").forceActiveFocus()
            compare(field.activeFocus, focused)
            compare(prompt.visible, true, "shown with the focus " + (focused ? "in" : "outside") + " the field")
            compare(prompt.text, "Nummer oder Name eintippen")
            compare(prompt.truncated, false)
            verify(prompt.contentWidth <= prompt.width + 1)
        }
        field.forceActiveFocus()
        type("0")
        compare(prompt.visible, false)
    }

    function test_theKeypadAppendsAndGivesTheFieldTheKeyboardBack() {
        const view = make()
        const field = item(view, "numberField")
        for (const key of ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"])
            verify(findChild(page(view), "key-" + key) !== null, key)
        mouseClick(item(view, "key-0"))
        mouseClick(item(view, "key-3"))
        compare(field.text, "03")
        // The focus elsewhere; a key brings it back.
        item(view, "callButton").forceActiveFocus()
        findChild(view, "searchField").forceActiveFocus()
        verify(!field.activeFocus)
        mouseClick(item(view, "key-#"))
        compare(field.text, "03#")
        verify(field.activeFocus)
        keyClick("5")
        compare(App.dialNumber, "03#5")
    }

    function test_deleteTakesOneCharacterAndIsEnabledForBlanks() {
        const view = make()
        const del = item(view, "deleteButton")
        compare(del.ToolTip.text, "Letztes Zeichen löschen")
        verify(!del.enabled)
        App.dialNumber = "Rene\u0301"
        mouseClick(del)
        compare(App.dialNumber, "Ren")
        App.dialNumber = "\uD83C\uDDE9\uD83C\uDDEA\uD83C\uDDE9\uD83C\uDDEA"
        mouseClick(del)
        compare(App.dialNumber, "\uD83C\uDDE9\uD83C\uDDEA")
        App.dialNumber = "  "
        verify(del.enabled)
        verify(!item(view, "callButton").enabled)
        mouseClick(del)
        compare(App.dialNumber, " ")
        verify(item(view, "numberField").activeFocus)
    }

    function test_aNameShowsItsContactsAndReturnDialsTheFirst() {
        const view = make()
        type("A")
        let rows = suggestions(view)
        compare(rows.map(r => r.name), ["Jürgen Brandt", "Julia Ullmann"])
        verify(rows[0].first)
        verify(findChild(rows[0], "returnMark").visible)
        verify(!rows[1].first)
        verify(!findChild(rows[1], "returnMark").visible)
        compare(rows[1].ToolTip.text, "Julia Ullmann anrufen")
        verify(!item(view, "notFound").visible)
        keyClick(Qt.Key_Return)
        compare(Harness.takeDialled(), ["+49 30 1234 999"])
        // Accents count: "ju" finds Julia only.
        keyClick(Qt.Key_Escape)
        type("ju")
        rows = suggestions(view)
        compare(rows.map(r => r.name), ["Julia Ullmann"])
        mouseClick(rows[0])
        compare(Harness.takeDialled(), ["0171 555 01"])
    }

    // The keypad and the call button place a real call: the router gets the INVITE for the
    // whole input, star and hash included ("#" escaped in the address).
    function test_keysAndTheCallButtonCallThroughTheRouter() {
        Harness.useRealDialling(true)
        const view = make()
        // After the window's start-up, which connects by itself.
        verify(Harness.registerAtTestRouter("geheim"))
        for (const key of ["*", "3", "1", "#", "0", "3", "0", "1", "2"])
            mouseClick(item(view, "key-" + key))
        compare(App.dialNumber, "*31#03012")
        mouseClick(item(view, "callButton"))
        compare(Phone.state, PhoneCallState.Kind.calling)
        compare(Phone.lastError, "")
        const invite = Harness.takeRouterRequest()
        verify(invite.startsWith("INVITE sip:*31%2303012@"), invite)
        tryVerify(() => findChild(view, "callSheet").opened, 2000, "the call shows")
        compare(item(view, "numberField").text, "*31#03012", "the field keeps its text")
        Phone.hangUp()
        Harness.useRealDialling(false)
    }

    function test_aNumberShowsFourAndReturnDialsTheNumberItself() {
        const view = make()
        type("555")
        const rows = suggestions(view)
        compare(rows.map(r => r.name), ["Julia Ullmann", "Eins", "Zwei", "Drei"])
        verify(!findChild(rows[0], "returnMark").visible, "no ↩ for a number")
        keyClick(Qt.Key_Return)
        compare(Harness.takeDialled(), ["555"])
        mouseClick(rows[2])
        compare(Harness.takeDialled(), ["0221 555 04"])
    }

    function test_aNameWithoutContactSaysSoAndReturnShowsTheAlert() {
        const view = make()
        type("Xaver")
        compare(suggestions(view).length, 0)
        verify(item(view, "notFound").visible)
        compare(item(view, "notFound").text, "Kein Kontakt gefunden")
        verify(!item(view, "saveButton").enabled)
        mouseClick(item(view, "callButton"))
        compare(Harness.takeDialled(), [])
        compare(Phone.lastError, "Kein Kontakt mit dem Namen „Xaver“ gefunden.")
        const alert = findChild(view, "alert")
        tryVerify(() => alert.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !alert.visible)
    }

    function test_saveIsOfferedForANewNumberAndOpensTheEditor() {
        const view = make()
        const save = item(view, "saveButton")
        compare(save.ToolTip.text, "Nummer als Kontakt speichern")
        verify(!save.enabled)
        App.dialNumber = "12"
        verify(save.enabled, "two digits never match a contact")
        App.dialNumber = "0049 171 55501"
        verify(!save.enabled, "Julia has it")
        App.dialNumber = " 0711 987 "
        verify(save.enabled)
        mouseClick(save)
        const editor = findChild(view, "contactEditor")
        tryVerify(() => editor.opened)
        compare(findChild(editor, "phone").text, "0711 987")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !editor.visible)
    }

    function test_captionsPerCallMode_data() {
        return [
            { tag: "sip", mode: "sip", caption: "FRITZ!Box (direkt am Computer)" },
            { tag: "iPhone", mode: "iPhone", caption: "Handy (über tel:-Programm)" },
            { tag: "demo", mode: "demo", caption: "Demo-Modus (nur Simulation)" },
        ]
    }
    function test_captionsPerCallMode(data) {
        const view = make()
        compare(item(view, "keysCaption").text, "Einfach lostippen · ↩ Anrufen · esc Leeren · Name eintippen sucht Kontakte")
        Harness.phone.setMode(data.mode)
        compare(item(view, "modeCaption").text, data.caption)
    }

    function test_longTextShrinksToHalfSizeAtMost() {
        const view = make()
        const field = item(view, "numberField")
        compare(field.font.pixelSize, 32)
        App.dialNumber = "0301234567890123"
        verify(field.font.pixelSize <= 32)
        App.dialNumber = "0".repeat(60)
        verify(field.font.pixelSize < 32)
        compare(field.font.pixelSize, 16)
        App.dialNumber = "x".repeat(10000)
        compare(field.font.pixelSize, 16)
        verify(item(view, "notFound").visible)
        App.dialNumber = "030"
        compare(field.font.pixelSize, 32)
    }

    function test_theCallButtonTakesTheAnswerColourAndGreenForNoColour() {
        const view = make()
        const fill = item(view, "callButtonFill")
        compare(item(view, "callButton").ToolTip.text, "Anrufen (↩)")
        compare(fill.color, Qt.color("#30A14E"))
        Theme.answerHex = "kein Grün"
        compare(fill.color, SystemColors.green)
    }

    function test_theNumberSurvivesAVisitElsewhere() {
        const view = make()
        type("0301")
        App.section = "contacts"
        App.section = "dial"
        waitForRendering(view)
        compare(item(view, "numberField").text, "0301")
        tryVerify(() => item(view, "numberField").activeFocus)
    }
}
