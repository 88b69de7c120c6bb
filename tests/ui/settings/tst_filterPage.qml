import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The page "VIP & Sperrliste" with real clicks and typing: the VIPs and their empty text,
// blocking with "Sperren" enabled only for three digits, a number already listed in another
// form, unblocking, the copy menu, the switch for withheld numbers and the two pickers.
RzTestCase {
    id: testCase
    name: "FilterPage"
    when: windowShown
    width: 900
    height: 1200

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1200
            page: SettingsPage.Value.filter
        }
    }

    function init() {
        Harness.setVIPCount(0)
        for (let i = Store.blocking.numbers.count - 1; i >= 0; --i)
            Store.blocking.removeBlocked(Store.blocking.numbers.get(i).id)
        Harness.setGreetingCount(0)
        Store.settings.callFilter.blockAnonymous = false
        Store.settings.callFilter.action = "silentReject"
        Store.settings.callFilter.greetingID = ""
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function type(field, text) {
        mouseClick(field)
        for (const c of text)
            keyClick(c)
    }

    function choose(picker, index) {
        mouseClick(picker)
        tryCompare(picker.popup, "opened", true)
        const item = picker.popup.contentItem.itemAtIndex(index)
        verify(item !== null, "entry " + index)
        mouseClick(item)
        tryCompare(picker.popup, "visible", false)
    }

    function blockedRows(view) {
        const rows = []
        for (let i = 0; i < Store.blocking.numbers.count; ++i)
            rows.push(findChild(view, "blocked-" + Store.blocking.numbers.get(i).id))
        return rows
    }

    function test_vipsAreListedAndRemovedTheLastOneShowsTheEmptyText() {
        Harness.setVIPCount(2)
        const view = make()
        verify(!findChild(view, "noVips").visible)
        compare(Store.contacts.vips.count, 2)
        const first = Store.contacts.vips.get(0)
        const row = findChild(view, "vip-" + first.id)
        compare(findChild(row, "title").text, "VIP 1")
        compare(findChild(row, "subtitle").text, "030 20000")
        mouseClick(findChild(row, "rowButton"))
        compare(Store.contacts.vips.count, 1)
        const second = findChild(view, "vip-" + Store.contacts.vips.get(0).id)
        mouseClick(findChild(second, "rowButton"))
        compare(Store.contacts.vips.count, 0)
        tryVerify(() => findChild(view, "noVips").visible)
        compare(Store.contacts.own.count, 2, "the contacts stay, only the mark goes")
    }

    function test_sperrenNeedsThreeDigitsAndEmptiesBothFields() {
        const view = make()
        const number = findChild(view, "newNumber")
        const label = findChild(view, "newLabel")
        const button = findChild(view, "blockButton")
        compare(number.placeholderText, "z. B. 0331 2345678")
        verify(!button.enabled)
        type(number, "Werbung")
        verify(!button.enabled, "letters only")
        number.clear()
        type(number, "+49")
        verify(!button.enabled, "the bare prefix is a single 0")
        type(number, "3")
        verify(!button.enabled, "0 and one digit")
        type(number, "0")
        verify(button.enabled, "0 and two digits")
        number.clear()
        type(number, "12")
        verify(!button.enabled, "two digits")
        type(number, "3")
        verify(button.enabled, "three digits")

        number.clear()
        type(number, " 0900 111 ")
        type(label, " Werbung ")
        mouseClick(button)
        compare(Store.blocking.numbers.count, 1)
        compare(Store.blocking.numbers.get(0).number, "0900 111")
        compare(Store.blocking.numbers.get(0).label, "Werbung")
        compare(number.text, "")
        compare(label.text, "")
        verify(!button.enabled)

        const row = blockedRows(view)[0]
        compare(findChild(row, "title").text, "Werbung")
        compare(findChild(row, "subtitle").text, "0900 111")
        verify(findChild(row, "subtitle").visible)

        type(number, "0301234")
        keyClick(Qt.Key_Return)
        compare(Store.blocking.numbers.count, 2, "Return blocks as the button does")
        const plain = blockedRows(view)[1]
        compare(findChild(plain, "title").text, "0301234")
        verify(!findChild(plain, "subtitle").visible, "without a label the number shows once")
    }

    function test_aNumberListedInAnotherFormAddsNothingButEmptiesTheFields() {
        Store.blocking.addBlocked("030 1234", "")
        const view = make()
        const number = findChild(view, "newNumber")
        const label = findChild(view, "newLabel")
        for (const form of ["+49 30 1234", "0301234", "0049 (30) 12 34"]) {
            type(number, form)
            type(label, "zweimal")
            mouseClick(findChild(view, "blockButton"))
            compare(Store.blocking.numbers.count, 1, form)
            compare(number.text, "", form)
            compare(label.text, "", form)
        }
    }

    function test_entsperrenRemovesTheEntryAndTheCopyMenuCopiesItsNumber() {
        Store.blocking.addBlocked("0900 111", "Werbung")
        Store.blocking.addBlocked("0900 222", "")
        const view = make()
        const rows = blockedRows(view)
        Harness.setClipboardText("vorher")
        const title = findChild(rows[0], "title")
        mouseClick(title, 10, title.height / 2, Qt.RightButton)
        const menu = findChild(rows[0], "copyNumberMenu")
        tryCompare(menu, "opened", true)
        mouseClick(findChild(menu, "copyNumberItem"))
        tryVerify(() => !menu.visible)
        compare(Harness.clipboardText(), "0900 111", "the label's menu copies the number")

        mouseClick(findChild(rows[0], "rowButton"))
        compare(Store.blocking.numbers.count, 1)
        compare(Store.blocking.numbers.get(0).number, "0900 222")
        verify(Store.blocking.isBlocked("0900222"))
        verify(!Store.blocking.isBlocked("0900111"))
    }

    function test_withheldNumbersAndTheActionsPickers() {
        Harness.setGreetingCount(2)
        const view = make()
        mouseClick(findChild(view, "blockAnonymousSwitch"))
        compare(Store.settings.callFilter.blockAnonymous, true)
        verify(Store.blocking.isBlocked(""))
        verify(/"blockAnonymous":\s*true/.test(Harness.preferencesText()), "stored at once")

        const action = findChild(view, "blockAction")
        const greetingRow = findChild(view, "greetingRow")
        const greeting = findChild(view, "blockGreeting")
        compare(action.count, 3)
        compare(action.currentText, "Am Computer nicht klingeln lassen")
        verify(!greetingRow.visible)
        choose(action, 2)
        compare(Store.settings.callFilter.action, "announcement")
        tryVerify(() => greetingRow.visible)
        compare(greeting.currentText, "Bitte wählen …")
        compare(greeting.count, 3)
        choose(greeting, 2)
        compare(greeting.currentText, "Ansage 2")
        const chosen = Store.settings.callFilter.greetingID
        verify(chosen !== "")
        choose(action, 1)
        compare(Store.settings.callFilter.action, "hangUp")
        tryVerify(() => !greetingRow.visible)
        compare(Store.settings.callFilter.greetingID, chosen, "the greeting stays stored while hidden")
        choose(action, 2)
        compare(greeting.currentText, "Ansage 2")

        Harness.setGreetingCount(1)
        tryCompare(greeting, "currentIndex", -1)
        compare(greeting.currentText, "", "a greeting that is gone leaves no selection")
    }
}
