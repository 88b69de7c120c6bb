import QtQuick
import QtTest

TestCase {
    name: "VacationSettings"

    property var evaluations: ({ count: 0 })
    function counted(value) { evaluations.count += 1; return value }
    property date shownEnd: counted(harness.store.settings.vacation.to)

    function test_aFieldWrittenFromQmlIsReadBackAfterARestart() {
        var vacation = harness.store.settings.vacation
        var start = new Date(2024, 6, 10)
        var before = evaluations.count
        vacation.from = start
        vacation.rule.action = "ringThrough"
        compare(evaluations.count, before, "the binding on the end date ran again")
        harness.restart()
        compare(harness.store.settings.vacation.from.getTime(), start.getTime())
        compare(harness.store.settings.vacation.rule.action, "ringThrough")
    }
}
