import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Overview
import QtTest
import ReziziRiza.Testing

// The overview page on the real store and controller: the cards open their sections, the
// favourites strip, the callback rows, the quick dial and the header by call mode.
RzTestCase {
    name: "Overview"
    when: windowShown
    width: 1100
    height: 900

    OverviewView {
        id: page
        anchors.fill: parent
    }

    SignalSpy {
        id: opened
        target: page
        signalName: "open"
    }

    // Clicks an item once every layout above it has placed it.
    function click(target) {
        for (let p = target; p; p = p.parent)
            waitForItemPolished(p)
        mouseClick(target)
    }

    function item(name) {
        return findChild(page, name)
    }

    function init() {
        Harness.phone.reset()
        Harness.phone.setMode("demo")
        Harness.setCalls([])
        Harness.setContacts([])
        Harness.setContacts([], true)
        Harness.setNewMessages(0, 0)
        opened.clear()
        item("quickField").text = ""
        Phone.lastError = ""
    }

    function test_cardsOpenTheirSections() {
        Harness.setContacts([{ first: "Anna", last: "Berg", phone: "030 1", favorite: true }])
        waitForItemPolished(page)
        const cards = ["callbacksCard", "messagesCard", "todayCard", "statusCard"]
        for (const card of cards)
            click(findChild(item(card), "openButton"))
        click(item("allFavorites"))
        compare(opened.signalArguments.map(a => a[0]), ["history", "messages", "history", "settings", "favorites"])
    }

    // Nine own favourites: the first eight in stored order; the router's favourite never.
    function test_theFavouritesStrip() {
        verify(!item("favorites").visible, "no favourites: no block, title row included")
        const own = []
        for (let n = 1; n <= 9; ++n)
            own.push({ first: n === 1 ? "" : "Vorname" + n, last: "Nachname" + n, phone: "030 " + n, favorite: true })
        Harness.setContacts(own)
        Harness.setContacts([{ first: "Router", last: "Favorit", phone: "030 99", favorite: true }], true)
        verify(item("favorites").visible)
        const tiles = item("favoriteTiles")
        compare(tiles.count, 8)
        compare(tiles.itemAt(0).modelData.caption, "Nachname1", "no first name: the display name")
        compare(tiles.itemAt(7).modelData.phone, "030 8")
        click(tiles.itemAt(2))
        compare(Phone.stateNumber, "030 3")
        verify(!tiles.itemAt(3).enabled, "no tile dials while a call exists")
        Phone.hangUp()
    }

    function test_callbackRows() {
        Harness.setCalls([
            { number: "Unbekannt", direction: "missed", minutesAgo: 5, callback: true },
            { number: "030 777", direction: "missed", minutesAgo: 10, callback: true, memo: "Angebot" },
            { number: "030 777", direction: "missed", minutesAgo: 60, callback: true },
        ])
        const rows = item("callbackRows")
        compare(rows.count, 2)
        compare(findChild(item("callbacksCard"), "countBadge").visible, true)
        const anonymous = rows.itemAt(0)
        verify(!findChild(anonymous, "callBackButton").enabled, "no call back for an anonymous caller")
        verify(!findChild(anonymous, "copyNumberMenu").parent.offersCopy, "nor a copy")
        verify(findChild(rows.itemAt(1), "callBackButton").enabled)
        click(findChild(rows.itemAt(1), "doneButton"))
        compare(Harness.callbackFlags("030 777"), [false, false], "every row of the number is done")
        compare(rows.count, 1)
        click(findChild(rows.itemAt(0), "doneButton"))
        compare(rows.count, 0)
        verify(!findChild(item("callbacksCard"), "countBadge").visible)
    }

    function test_theQuickDial() {
        const field = item("quickField")
        const button = item("quickDialButton")
        field.text = "   "
        verify(!button.enabled, "blanks only")
        field.text = "  030 123  "
        verify(button.enabled)
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(Phone.stateNumber, "030 123")
        compare(field.text, "", "the field empties after dialling")
        field.text = "030 456"
        verify(!button.enabled, "not while a call exists")
        keyClick(Qt.Key_Return)
        compare(Phone.stateNumber, "030 123")
        compare(field.text, "030 456")
        Phone.hangUp()

        Harness.setContacts([{ first: "Max", last: "Mustermann", phone: "030 222" }])
        field.text = "Max2"
        click(button)
        compare(Phone.lastError, "Kein Kontakt mit dem Namen „Max2“ gefunden.")
        compare(field.text, "Max2")
        field.text = "muster"
        click(button)
        compare(Phone.stateNumber, "030 222")
        Phone.hangUp()
    }

    function test_theHeaderShowsTheLineOnlyInSIPMode() {
        Harness.phone.setMode("sip")
        verify(item("registrationBox").visible)
        Harness.phone.setMode("iPhone")
        verify(!item("registrationBox").visible)
        Harness.phone.setMode("demo")
        verify(!item("registrationBox").visible)
    }

    function test_messagesAndToday() {
        Harness.setNewMessages(5, 2)
        compare(page.model.messageCount, 7)
        compare(page.model.messageRows.length, 3)
        verify(item("routerMessages").visible)
        Harness.setCalls([{ number: "030 5", direction: "missed", minutesAgo: 2 }, { number: "030 6", direction: "outgoing", minutesAgo: 3 }])
        compare(findChild(item("callsToday"), "value").text, "2")
        compare(findChild(item("missedToday"), "value").text, "1")
        verify(item("lastMissed").text.startsWith("Zuletzt verpasst: 030 5, "))
    }
}
