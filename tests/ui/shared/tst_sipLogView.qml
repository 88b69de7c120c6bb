import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Testing

// The SIP log sheet on the real controller's SIP client.
RzTestCase {
    name: "SIPLogView"
    when: windowShown
    width: 900
    height: 700

    SIPLogView {
        id: sheet
    }

    function init() {
        Harness.fillSipLog(0)
        open()
    }

    // Opens the sheet and waits until it stands where clicks will find it.
    function open() {
        sheet.open()
        tryVerify(() => sheet.opened)
        waitForItemPolished(sheet.contentItem)
        wait(20)
    }

    function cleanup() {
        sheet.close()
        tryVerify(() => !sheet.visible)
    }

    function entries() {
        return findChild(sheet.contentItem, "entries")
    }

    function test_anEmptyLogShowsThePlaceholder() {
        const placeholder = findChild(sheet.contentItem, "placeholder")
        verify(placeholder.visible)
        compare(placeholder.title, "Noch keine Nachrichten")
        verify(!entries().visible)
    }

    function test_newestFirstAndNewMessagesWithinASecond() {
        Harness.fillSipLog(3)
        tryCompare(sheet.log, "count", 3, 1500)
        const list = entries()
        verify(list.visible)
        compare(list.itemAtIndex(0).summary, "REGISTER 2")
        verify(list.itemAtIndex(0).outgoing)
        compare(list.itemAtIndex(1).summary, "200 OK · REGISTER 1")
        verify(!list.itemAtIndex(1).outgoing)
    }

    function test_aRowOpensToItsFullText() {
        Harness.fillSipLog(1)
        tryCompare(sheet.log, "count", 1, 1500)
        const row = entries().itemAtIndex(0)
        const full = findChild(row, "fullText")
        verify(!full.visible)
        waitForItemPolished(sheet.contentItem)
        waitForItemPolished(entries())
        wait(20)
        mouseClick(findChild(row, "disclosure"))
        verify(full.visible)
        verify(full.text.startsWith("REGISTER sip:fritz.box SIP/2.0"))
    }

    function test_clearingShowsThePlaceholderAtOnce() {
        Harness.fillSipLog(4)
        tryCompare(sheet.log, "count", 4, 1500)
        mouseClick(findChild(sheet.contentItem, "clearButton"))
        compare(sheet.log.count, 0)
        verify(findChild(sheet.contentItem, "placeholder").visible)
        compare(Harness.sipLogSize(), 0)
    }

    function test_copyIsTheControllersTextWithoutSecrets() {
        verify(Harness.registerAtTestRouter("GanzGeheim-4711"))
        Harness.setClipboardText("vorher")
        mouseClick(findChild(sheet.contentItem, "copyButton"))
        const copied = Harness.clipboardText()
        compare(copied, Phone.sipLogText())
        verify(copied.indexOf("REGISTER") >= 0, copied)
        verify(copied.indexOf("Authorization") >= 0, "the logged REGISTER with its login is in the copy")
        verify(copied.indexOf("GanzGeheim-4711") < 0, "no password")
        verify(!/response="?[0-9a-fA-F]{32}/.test(copied), "no digest response")
    }

    function test_anEmptyLogCopiesAnEmptyText() {
        Harness.setClipboardText("vorher")
        mouseClick(findChild(sheet.contentItem, "copyButton"))
        compare(Harness.clipboardText(), "")
    }

    function test_escapeClosesLikeSchliessen() {
        keyClick(Qt.Key_Escape)
        tryVerify(() => !sheet.visible)
        open()
        mouseClick(findChild(sheet.contentItem, "closeButton"))
        tryVerify(() => !sheet.visible)
        open()
    }
}
