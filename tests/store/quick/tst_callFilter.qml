import QtQuick
import QtTest

TestCase {
    name: "CallFilterSettings"

    property var evaluations: ({ count: 0 })
    function counted(value) { evaluations.count += 1; return value }
    property string shownAction: counted(harness.store.settings.callFilter.action)

    function test_aFieldWrittenFromQmlIsReadBackAfterARestart() {
        var greeting = harness.addGreeting("Gesperrt")
        var filter = harness.store.settings.callFilter
        var before = evaluations.count
        filter.greetingID = greeting
        compare(filter.hasGreeting, true)
        compare(evaluations.count, before, "the binding on the action ran again")
        harness.restart()
        compare(harness.store.settings.callFilter.greetingID, greeting)
        compare(harness.store.settings.callFilter.action, "silentReject")
    }
}
