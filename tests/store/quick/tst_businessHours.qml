import QtQuick
import QtTest

TestCase {
    name: "BusinessHours"

    property var evaluations: ({ count: 0 })
    function counted(value) { evaluations.count += 1; return value }
    property int shownClosing: counted(harness.store.settings.businessHours.days[2].to)
    property bool shownHolidays: counted(harness.store.settings.businessHours.closedOnHolidays)

    function test_aFieldWrittenFromQmlIsReadBackAfterARestart() {
        var hours = harness.store.settings.businessHours
        var before = evaluations.count
        hours.days[2].from = 600
        compare(evaluations.count, before, "a binding on another field ran again")
        harness.restart()
        compare(harness.store.settings.businessHours.days[2].from, 600)
        compare(harness.store.settings.businessHours.days[2].to, 1020)
    }

    function test_aTimeOutsideTheDayIsRefused() {
        var wednesday = harness.store.settings.businessHours.days[2]
        var stored = wednesday.from
        wednesday.from = 1440
        compare(wednesday.from, stored)
        compare(harness.store.error, "Die Uhrzeit muss zwischen 00:00 und 23:59 liegen.")
        harness.store.clearError()
    }
}
