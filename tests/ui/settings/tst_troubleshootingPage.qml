import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The troubleshooting page: the SIP log only in SIP mode, the buttons that remove data only
// while there is some and only after their question, a foreign file kept, and the data
// folder handed to the desktop.
RzTestCase {
    id: testCase
    name: "TroubleshootingPage"
    when: windowShown
    width: 900
    height: 900

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 900
            page: SettingsPage.Value.troubleshooting
        }
    }

    function init() {
        Harness.phone.reset()
        Store.history.clear()
        Store.messages.deleteAllVoiceMessages()
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function test_theSipLogOnlyInSipMode() {
        const view = make()
        verify(findChild(view, "diagnosis").visible)
        Harness.phone.setMode("iPhone")
        verify(!findChild(view, "diagnosis").visible)
        Harness.phone.setMode("demo")
        verify(!findChild(view, "diagnosis").visible)
        Harness.phone.setMode("sip")
        verify(findChild(view, "diagnosis").visible)
        mouseClick(findChild(view, "showSipLog"))
        tryCompare(findChild(view, "sipLog"), "opened", true)
        findChild(view, "sipLog").close()
    }

    function test_theDataButtonsFollowWhatThereIsAndCancelChangesNothing() {
        const view = make()
        const history = findChild(view, "clearHistory")
        const messages = findChild(view, "clearMessages")
        verify(!history.enabled)
        verify(!messages.enabled)
        Harness.addCalls(3)
        verify(history.enabled, "live")
        Harness.addVoiceMessages(2)
        verify(messages.enabled, "live")

        mouseClick(history)
        const question = findChild(view, "clearHistoryQuestion")
        tryCompare(question, "opened", true)
        compare(question.title, "Anrufliste wirklich leeren?")
        mouseClick(findChild(question.footer, "confirmationCancel"))
        tryCompare(question, "visible", false)
        compare(Store.history.calls.count, 3)

        mouseClick(messages)
        const messagesQuestion = findChild(view, "clearMessagesQuestion")
        tryCompare(messagesQuestion, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(messagesQuestion, "visible", false)
        compare(Store.messages.messages.count, 2)

        mouseClick(history)
        tryCompare(question, "opened", true)
        mouseClick(findChild(question.footer, "confirmationConfirm"))
        compare(Store.history.calls.count, 0)
        verify(!history.enabled)
        compare(Store.messages.messages.count, 2, "the messages stay")
    }

    function test_alleLoeschenRemovesOnlyTheListedMessagesFiles() {
        const view = make()
        Harness.addVoiceMessages(3)
        Harness.writeForeignMessageFile("notiz.txt")
        compare(Harness.messageFiles().length, 4)
        mouseClick(findChild(view, "clearMessages"))
        const question = findChild(view, "clearMessagesQuestion")
        tryCompare(question, "opened", true)
        compare(findChild(question.footer, "confirmationConfirm").text, "Alle löschen")
        mouseClick(findChild(question.footer, "confirmationConfirm"))
        compare(Store.messages.messages.count, 0)
        verify(!findChild(view, "clearMessages").enabled)
        tryVerify(() => Harness.messageFiles().length === 1, 3000)
        compare(Harness.messageFiles(), ["notiz.txt"])
    }

    function test_theDataFolderGoesToTheDesktop() {
        const view = make()
        Harness.takeOpenedFiles()
        mouseClick(findChild(view, "showDataFolder"))
        compare(Harness.takeOpenedFiles(), [Harness.dataFolder])
    }

    function test_theCallbackSwitch() {
        const view = make()
        const before = Store.history.autoCallbackForMissed
        mouseClick(findChild(view, "autoCallbackSwitch"))
        compare(Store.history.autoCallbackForMissed, !before)
        mouseClick(findChild(view, "autoCallbackSwitch"))
        compare(Store.history.autoCallbackForMissed, before)
    }
}
