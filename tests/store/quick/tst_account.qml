import QtQuick
import QtTest

TestCase {
    name: "Account"

    // Counts the evaluations of a binding on another field of the same record (a plain
    // object, so that counting is no dependency of the binding).
    property var evaluations: ({ count: 0 })
    function counted(value) { evaluations.count += 1; return value }
    property string shownUser: counted(harness.store.settings.account.username)

    function test_aFieldWrittenFromQmlIsReadBackAfterARestart() {
        var account = harness.store.settings.account
        var before = evaluations.count
        account.registrar = "192.168.178.1"
        account.password = "geheim"
        compare(evaluations.count, before, "the binding on the user name ran again")
        harness.restart()
        compare(harness.store.settings.account.registrar, "192.168.178.1")
        compare(harness.store.settings.account.password, "geheim")
        compare(harness.store.settings.account.port, 5060)
    }

    function test_aRefusedValueChangesNothing() {
        var account = harness.store.settings.account
        account.username = "110\r\nVia: x"
        compare(account.username, "")
        compare(harness.store.error, "„Benutzername“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.")
        harness.store.clearError()
    }
}
