import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The page "Geschäftszeiten & Urlaub" with real clicks and typing on the store's clock: a
// span over midnight typed into Monday and "Jetzt" at 23:30, 05:00 and 12:00, times refused
// with the field's mark and nothing stored, the arrow keys, a day switched off and on, the
// notices and the warning, and the vacation's range typed and picked, with its last day.
RzTestCase {
    id: testCase
    name: "BusinessHoursPage"
    when: windowShown
    width: 900
    height: 1600

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1600
            page: SettingsPage.Value.schedule
        }
    }

    readonly property var hours: Store.settings.businessHours
    readonly property var vacation: Store.settings.vacation

    function init() {
        Harness.phone.reset()
        Harness.setGreetingCount(0)
        // 14 December 2026 is a Monday.
        Harness.setNow(new Date(2026, 11, 14, 23, 30))
        hours.enabled = false
        hours.closedOnHolidays = true
        for (let i = 0; i < 7; ++i) {
            hours.days[i].open = i < 5
            hours.days[i].from = 480
            hours.days[i].to = 1020
        }
        hours.closedRule.greetingID = ""
        hours.closedRule.action = "record"
        vacation.enabled = false
        vacation.useDates = false
        vacation.from = new Date(2026, 11, 17)
        vacation.to = new Date(2026, 11, 17)
        vacation.rule.greetingID = ""
        vacation.rule.action = "record"
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function dayRow(view, index) {
        return findChild(view, "day-" + index)
    }

    function typeInto(field, text) {
        mouseClick(field)
        field.selectAll()
        for (const c of text)
            keyClick(c)
        keyClick(Qt.Key_Tab)
    }

    function nowText(view, name) {
        return findChild(findChild(view, name), "value").text
    }

    function at(view, date) {
        Harness.setNow(date)
        findChild(view, "scheduleNow").refresh()
    }

    function test_aSpanOverMidnightTypedIntoMondayAndItsJetzt() {
        const view = make()
        verify(!findChild(view, "hoursNow").visible)
        verify(dayRow(view, 0) === null, "no day rows while the hours are off")
        mouseClick(findChild(view, "hoursEnabledSwitch"))
        compare(hours.enabled, true)
        tryVerify(() => dayRow(view, 6) !== null)
        waitForRendering(view)
        compare(nowText(view, "hoursNow"), "geschlossen – Ansage läuft")

        const monday = dayRow(view, 0)
        typeInto(findChild(monday, "from"), "22:00")
        typeInto(findChild(monday, "to"), "6")
        compare(hours.days[0].from, 1320)
        compare(hours.days[0].to, 360)
        compare(findChild(monday, "to").text, "06:00", "shown as hh:mm")
        verify(!findChild(findChild(monday, "to"), "refusedMark").visible, "a span over midnight is no error")
        verify(/"from":\s*1320/.test(Harness.preferencesText()), "stored at once")

        compare(nowText(view, "hoursNow"), "geöffnet – Anrufe klingeln", "Monday 23:30")
        at(view, new Date(2026, 11, 14, 5, 0))
        compare(nowText(view, "hoursNow"), "geöffnet – Anrufe klingeln", "Monday 05:00")
        at(view, new Date(2026, 11, 14, 12, 0))
        compare(nowText(view, "hoursNow"), "geschlossen – Ansage läuft", "Monday 12:00")
        at(view, new Date(2026, 11, 15, 5, 0))
        compare(nowText(view, "hoursNow"), "geschlossen – Ansage läuft", "Tuesday 05:00 by Tuesday's hours")
    }

    function test_timesThatAreNoTimeOfDayAreMarkedAndNotStored() {
        hours.enabled = true
        const view = make()
        const from = findChild(dayRow(view, 1), "from")
        const mark = findChild(from, "refusedMark")
        for (const typed of ["25:00", "12:60", "24:00", "ab"]) {
            typeInto(from, typed)
            verify(mark.visible, typed)
            compare(hours.days[1].from, 480, typed)
        }
        mouseClick(from)
        keyClick(Qt.Key_Escape)
        compare(from.text, "08:00", "Escape shows the stored time")
        verify(!mark.visible)

        // The arrow keys step the hour with the cursor in the hours, else the minute.
        mouseClick(from)
        from.cursorPosition = 1
        keyClick(Qt.Key_Up)
        compare(hours.days[1].from, 540)
        compare(from.text, "09:00")
        from.cursorPosition = 4
        keyClick(Qt.Key_Down)
        compare(hours.days[1].from, 539)
        compare(from.text, "08:59")
    }

    function test_aDaySwitchedOffShowsGeschlossenAndKeepsItsTimes() {
        hours.enabled = true
        hours.days[2].from = 600
        hours.days[2].to = 900
        const view = make()
        const wednesday = dayRow(view, 2)
        verify(findChild(wednesday, "from").visible)
        verify(!findChild(wednesday, "closed").visible)
        mouseClick(findChild(wednesday, "openSwitch"))
        compare(hours.days[2].open, false)
        verify(!findChild(wednesday, "from").visible)
        verify(findChild(wednesday, "closed").visible)
        compare(findChild(wednesday, "closed").text, "geschlossen")
        mouseClick(findChild(wednesday, "openSwitch"))
        compare(hours.days[2].open, true)
        compare(findChild(wednesday, "from").text, "10:00")
        compare(findChild(wednesday, "to").text, "15:00")
    }

    function test_theNoticesTheWarningAndThePickers() {
        const view = make()
        verify(findChild(view, "greetingNotice").visible, "no greeting yet")
        verify(!findChild(view, "modeNotice").visible)
        Harness.phone.setMode("demo")
        verify(findChild(view, "modeNotice").visible)
        Harness.phone.setMode("sip")
        mouseClick(findChild(view, "hoursEnabledSwitch"))
        verify(findChild(view, "noGreetingWarning").visible)
        compare(findChild(view, "closedAction").count, 2, "business hours offer two actions")
        verify(findChild(view, "hoursSection").footer.startsWith(
            "Außerhalb der Zeiten nimmt der Computer Anrufe mit der gewählten Ansage an. Nächste Feiertage: "
            + "1. Weihnachtstag (25. Dez. 2026), 2. Weihnachtstag (26. Dez. 2026), Neujahr (1. Jan. 2027)."))

        Harness.setGreetingCount(2)
        tryVerify(() => !findChild(view, "greetingNotice").visible)
        waitForRendering(view)
        const greeting = findChild(view, "closedGreeting")
        compare(greeting.currentText, "Bitte wählen …")
        mouseClick(greeting)
        tryCompare(greeting.popup, "opened", true)
        mouseClick(greeting.popup.contentItem.itemAtIndex(1))
        compare(greeting.currentText, "Ansage 1")
        tryVerify(() => !findChild(view, "noGreetingWarning").visible)

        hours.closedRule.action = "ringThrough"
        compare(findChild(view, "closedAction").currentIndex, -1, "not offered here: no selection")
        compare(hours.closedRule.action, "ringThrough", "and not changed by the page")

        mouseClick(findChild(view, "vacationEnabledSwitch"))
        compare(findChild(view, "vacationAction").count, 3)
    }

    function test_theVacationRangeTypedAndPickedCountsItsLastDay() {
        const view = make()
        mouseClick(findChild(view, "vacationEnabledSwitch"))
        compare(vacation.enabled, true)
        waitForRendering(view)
        compare(nowText(view, "vacationNow"), "aktiv", "without dates the switch alone decides")
        mouseClick(findChild(view, "useDatesSwitch"))
        compare(vacation.useDates, true)
        waitForRendering(view)

        const from = findChild(view, "vacationFrom")
        const to = findChild(view, "vacationTo")
        typeInto(from.input, "31.02.")
        verify(findChild(from, "refusedMark").visible)
        typeInto(from.input, "20.12.2026")
        verify(!findChild(from, "refusedMark").visible)
        compare(ScheduleFields.formatDay(vacation.from), "20.12.2026")

        // "Bis einschließlich" picked from the month: 3 January 2027.
        mouseClick(findChild(to, "calendarButton"))
        const popup = findChild(to, "calendarPopup")
        tryCompare(popup, "opened", true)
        mouseClick(findChild(popup.contentItem, "nextMonth"))
        const grid = findChild(popup.contentItem, "monthGrid")
        compare(grid.month, Calendar.January)
        compare(grid.year, 2027)
        waitForItemPolished(grid)
        // January's grid starts with the last days of December, none of them a 3.
        let third = null
        for (let i = 0; i < grid.contentItem.children.length && third === null; ++i) {
            if (grid.contentItem.children[i].text === "3")
                third = grid.contentItem.children[i]
        }
        verify(third !== null)
        mouseClick(third)
        tryCompare(popup, "visible", false)
        compare(ScheduleFields.formatDay(vacation.to), "03.01.2027")
        compare(to.input.text, "03.01.2027")

        at(view, new Date(2026, 11, 19, 23, 59))
        compare(nowText(view, "vacationNow"), "nicht aktiv", "the day before")
        at(view, new Date(2026, 11, 20, 0, 0))
        compare(nowText(view, "vacationNow"), "aktiv", "the first day")
        at(view, new Date(2027, 0, 3, 23, 59))
        compare(nowText(view, "vacationNow"), "aktiv", "the last day is included")
        at(view, new Date(2027, 0, 4, 0, 0))
        compare(nowText(view, "vacationNow"), "nicht aktiv", "the day after")

        // Dates in the wrong order still form the range.
        typeInto(from.input, "05.01.2027")
        typeInto(to.input, "02.01.27")
        at(view, new Date(2027, 0, 3, 12, 0))
        compare(nowText(view, "vacationNow"), "aktiv")
    }
}
