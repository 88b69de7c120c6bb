import QtQuick
import QtTest

TestCase {
    name: "QuickActionSettings"

    property var evaluations: ({ count: 0 })
    function counted(value) { evaluations.count += 1; return value }
    property string shownKind: counted(harness.store.settings.quickActions.sections[0].actions[1].kind)
    property int shownLimit: counted(harness.store.settings.quickActions.maxPerSection)

    function test_aFieldWrittenFromQmlIsReadBackAfterARestart() {
        var button = harness.store.settings.quickActions.sections[0].actions[1]
        var before = evaluations.count
        button.alias = "Gleich zurück"
        compare(evaluations.count, before, "a binding on another field ran again")
        harness.restart()
        compare(harness.store.settings.quickActions.sections[0].actions[1].alias, "Gleich zurück")
        compare(harness.store.settings.quickActions.sections[0].actions[1].kind, "hangUp")
    }
}
