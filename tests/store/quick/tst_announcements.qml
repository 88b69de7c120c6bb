import QtQuick
import QtTest

TestCase {
    name: "AnnouncementSettings"

    property var evaluations: ({ count: 0 })
    function counted(value) { evaluations.count += 1; return value }
    property int shownPause: counted(harness.store.settings.announcements.holdPauseSeconds)
    property bool shownRule: counted(harness.store.settings.announcements.noAnswer.enabled)

    function test_aFieldWrittenFromQmlIsReadBackAfterARestart() {
        var announcements = harness.store.settings.announcements
        var before = evaluations.count
        announcements.noAnswerSeconds = 25
        announcements.busy.action = "hangUp"
        compare(evaluations.count, before, "a binding on another field ran again")
        harness.restart()
        compare(harness.store.settings.announcements.noAnswerSeconds, 25)
        compare(harness.store.settings.announcements.busy.action, "hangUp")
        compare(harness.store.settings.announcements.holdPauseSeconds, 7)
    }
}
