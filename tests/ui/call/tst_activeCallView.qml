import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Shared
import ReziziRiza.Call
import ReziziRiza.Testing

// The call view on the real controller: what each state shows, the buttons and what they
// call, the cards of a knocking and a held caller, the keypad, the keys, the quick-action
// panel's sides and toggle, and bad input.
RzTestCase {
    id: testCase
    name: "ActiveCallView"
    when: windowShown
    width: 1280
    height: 900

    Component {
        id: viewComponent
        ActiveCallView {
            width: 1280
            height: 900
        }
    }

    function init() {
        Harness.phone.reset()
        Harness.clearStore()
        Harness.setHoldMusic(false)
        Harness.setQuickActions({ enabled: false, sections: [] })
        Harness.setNow(new Date(2026, 11, 16, 10, 0, 0))
    }

    function make() {
        const view = createTemporaryObject(viewComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    // Lays the view out anew after a change of state, before a click finds its buttons.
    function settle(view) {
        for (const name of ["callContent", "callLayout", "controlRow"])
            waitForItemPolished(child(view, name))
    }

    function child(view, name) {
        const found = findChild(view, name)
        verify(found !== null, name)
        return found
    }

    function shown(view, name) {
        const item = child(view, name)
        if (!item.visible)
            return false
        // Visible only when every parent up to the view is.
        for (let p = item.parent; p && p !== view; p = p.parent)
            if (!p.visible)
                return false
        return true
    }

    function test_eachStateShowsItsStatusAndButtons_data() {
        return [
            { tag: "calling", kind: "calling", remote: false, status: "Wird gewählt …", ringing: false, controls: false },
            { tag: "remote rings", kind: "calling", remote: true, status: "Es klingelt …", ringing: false, controls: false },
            { tag: "ringing", kind: "ringing", remote: false, status: "Eingehender Anruf", ringing: true, controls: false },
            { tag: "connected", kind: "connected", remote: false, status: "", ringing: false, controls: true },
        ]
    }
    function test_eachStateShowsItsStatusAndButtons(data) {
        Harness.phone.setCall(data.kind, "0301112222", "Anna Berg")
        if (data.remote)
            Harness.phone.setRemoteRinging(true)
        const view = make()
        compare(child(view, "callTitle").text, "Anna Berg")
        compare(child(view, "callNumber").text, "0301112222")
        compare(shown(view, "statusText"), data.status !== "")
        if (data.status !== "")
            compare(child(view, "statusText").text, data.status)
        compare(shown(view, "rejectButton"), data.ringing)
        compare(shown(view, "acceptButton"), data.ringing)
        compare(shown(view, "hangUpButton"), !data.ringing)
        compare(shown(view, "controlRow"), data.controls)
        compare(shown(view, "callTimer"), data.controls)
        compare(shown(view, "noteField"), true)
        compare(shown(view, "detailsGroup"), true)
        compare(shown(view, "demoLine"), false)
    }

    function test_theTimerCountsFromTheStartAndVerbundenWithoutOne() {
        Harness.phone.setCall("connected", "0301112222")
        const view = make()
        compare(child(view, "callTimer").text, "0:00")
        Harness.setNow(new Date(2026, 11, 16, 10, 1, 5))
        CallClock.tick()
        compare(child(view, "callTimer").text, "1:05")
        verify(CallClock.running)
        Harness.phone.setStartedAt(new Date(NaN))
        compare(child(view, "callTimer").text, "Verbunden")
    }

    function test_noNameMakesTheNumberTheTitle() {
        Harness.phone.setCall("ringing", "0301112222")
        const view = make()
        compare(child(view, "callTitle").text, "0301112222")
        compare(shown(view, "callNumber"), false)
    }

    function test_theAnnouncementRenamesTheRingingButtons() {
        Harness.phone.setCall("ringing", "0301112222")
        Harness.phone.setAnnouncement("record", "Ansage läuft – danach Anrufbeantworter")
        const view = make()
        compare(child(view, "rejectButton").title, "Beenden")
        compare(child(view, "acceptButton").title, "Übernehmen")
        compare(shown(view, "announcementCapsule"), true)
        mouseClick(child(view, "acceptButton"))
        compare(Phone.state, PhoneCallState.Kind.connected)
    }

    function test_heldAndMutedTogetherShowBothLabelsHeldFirst() {
        Harness.phone.setCall("connected", "0301112222")
        Harness.phone.setHold(true, false, true)
        Harness.phone.setMuted(true)
        const view = make()
        compare(shown(view, "heldLabel"), true)
        compare(shown(view, "remoteHeldLabel"), true)
        compare(shown(view, "mutedLabel"), true)
        verify(child(view, "heldLabel").y < child(view, "mutedLabel").y)
        compare(child(view, "heldLabel").text, "Gehalten – die Gegenseite hört dich nicht")
        compare(child(view, "muteButton").title, "Ton an")
        compare(child(view, "holdButton").title, "Fortsetzen")
        Harness.setHoldMusic(true)
        compare(child(view, "heldLabel").text, "Gehalten – die Gegenseite hört Wartemusik")
        compare(child(view, "holdButton").ToolTip.text,
                "Halten mit Wartemusik: Die Gegenseite hört deine Musik, dein Mikrofon ist aus.")
    }

    function test_holdWhilePendingCannotBePressed() {
        Harness.phone.setCall("connected", "0301112222")
        Harness.phone.setHold(false, true)
        const view = make()
        const hold = child(view, "holdButton")
        compare(hold.title, "Warten …")
        compare(hold.systemImage, "hourglass")
        compare(hold.enabled, false)
        mouseClick(hold)
        compare(Phone.holdPending, true)
        compare(Phone.isHeld, false)
    }

    function test_iPhoneAndDemoModesHaveNoKeypadAudioOrDetails_data() {
        return [ { tag: "iPhone", mode: "iPhone" }, { tag: "demo", mode: "demo" } ]
    }
    function test_iPhoneAndDemoModesHaveNoKeypadAudioOrDetails(data) {
        Harness.phone.setMode(data.mode)
        Harness.phone.setCall("connected", "0301112222")
        const view = make()
        compare(shown(view, "muteButton"), true)
        compare(shown(view, "keypadButton"), false)
        compare(shown(view, "audioButton"), false)
        compare(shown(view, "detailsGroup"), false)
        compare(shown(view, "demoLine"), data.mode === "demo")
    }

    function test_theKeypadSendsDigitsAndShowsThem() {
        Harness.phone.setCall("connected", "0301112222")
        const view = make()
        compare(shown(view, "keypad"), false)
        compare(shown(view, "typedDigits"), false)
        mouseClick(child(view, "keypadButton"))
        compare(shown(view, "keypad"), true)
        mouseClick(child(view, "key-1"))
        mouseClick(child(view, "key-#"))
        compare(Phone.dtmfTyped, "1#")
        compare(shown(view, "typedDigits"), true)
        compare(child(view, "typedDigitsText").text, "1#")
        // Digits typed on the keyboard go out as tones, but not into the note.
        keyClick(Qt.Key_5)
        compare(Phone.dtmfTyped, "1#5")
        const note = child(view, "noteField")
        note.forceActiveFocus()
        keyClick(Qt.Key_7)
        compare(Phone.dtmfTyped, "1#5")
        compare(note.text, "7")
        compare(Phone.currentMemo, "7")
    }

    function test_returnAnswersAndEscapeHangsUpOnlyWithoutFocusOrPopup() {
        Harness.phone.setCall("ringing", "0301112222")
        const view = make()
        const note = child(view, "noteField")
        note.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(Phone.state, PhoneCallState.Kind.ringing)
        note.focus = false
        view.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(Phone.state, PhoneCallState.Kind.ringing)   // no hang-up button while ringing
        keyClick(Qt.Key_Return)
        compare(Phone.state, PhoneCallState.Kind.connected)
        // Without a SIP dialog behind it the answered call ends at once: the test holds it
        // connected once that has happened.
        Harness.phone.setCall("connected", "0301112222")

        // The audio popup open: Escape closes only the popup.
        settle(view)
        mouseClick(child(view, "audioButton"))
        const popup = child(view, "audioPopup")
        tryCompare(popup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        compare(view.showAudioControls, false)
        compare(Phone.state, PhoneCallState.Kind.connected)
        note.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(Phone.state, PhoneCallState.Kind.connected)
        view.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(Phone.state, PhoneCallState.Kind.idle)
    }

    function test_theWaitingCardTakesOrRefusesTheSecondCaller() {
        Harness.phone.setCall("connected", "0301112222", "Anna Berg")
        Harness.phone.setWaitingCaller("0171 5550101", "Erika Muster", true)
        const view = make()
        compare(shown(view, "waitingCard"), true)
        compare(child(view, "waitingTitle").text, "Anklopfen: Erika Muster (VIP)")
        compare(child(view, "waitingNumber").text, "0171 5550101")
        compare(child(view, "acceptWaitingButton").title, "Annehmen & halten")
        compare(child(view, "rejectWaitingButton").title, "Abweisen")
        // The controller hands the commands to the SIP client; its answer takes the card away.
        mouseClick(child(view, "rejectWaitingButton"))
        Harness.phone.clearWaitingCaller()
        compare(shown(view, "waitingCard"), false)
        Harness.phone.setWaitingCaller("0171 5550102")
        compare(child(view, "waitingTitle").text, "Anklopfen: 0171 5550102")
        compare(shown(view, "waitingNumber"), false)
    }

    function test_theHeldCardCountsAndSwaps() {
        Harness.phone.setCall("connected", "0301112222", "Anna Berg")
        Harness.phone.setHeldCall("0401234567", "Otto Normal", false, 75)
        const view = make()
        compare(shown(view, "heldCard"), true)
        compare(child(view, "heldTitle").text, "Gehalten: Otto Normal")
        compare(child(view, "heldTimer").text, "1:15")
        compare(child(view, "swapButton").title, "Wechseln")
        compare(child(view, "swapButton").enabled, true)
        Harness.setNow(new Date(2026, 11, 16, 10, 0, 10))
        CallClock.tick()
        compare(child(view, "heldTimer").text, "1:25")
        Harness.phone.clearHeldCall()
        compare(shown(view, "heldCard"), false)
    }

    function test_theNoteAndCallbackGoIntoTheController() {
        Harness.phone.setCall("connected", "0301112222")
        const view = make()
        const note = child(view, "noteField")
        note.forceActiveFocus()
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        compare(Phone.currentMemo, "ab")
        mouseClick(child(view, "callbackSwitch"))
        compare(Phone.currentCallbackNeeded, true)
    }

    function test_badInputIsShrunkOrElided() {
        const longName = "Ä".repeat(500)
        Harness.phone.setCall("ringing", "\u202e0301112222\n\u0007", longName + "\n\u0000zweite Zeile")
        const view = make()
        const title = child(view, "callTitle")
        verify(title.width <= 404)
        verify(title.truncated || title.font.pixelSize < TextStyles.title)
        verify(title.text.indexOf("\n") < 0)
        verify(child(view, "callNumber").text.indexOf("\n") < 0)
        Harness.phone.setCall("ringing", "anonymous")
        compare(child(view, "callTitle").text, "anonymous")
        compare(findChild(view, "callTitle").children[0].offersCopy, false)
    }

    function test_theQuickPanelStandsOnItsSideAndHides_data() {
        return [ { tag: "left", side: "left" }, { tag: "right", side: "right" }, { tag: "bottom", side: "bottom" } ]
    }
    function test_theQuickPanelStandsOnItsSideAndHides(data) {
        Harness.setQuickActions({ enabled: true, side: data.side, sections: [
            { name: "Kunden", actions: [ { alias: "Besetzt", kind: "reject" } ] } ] })
        Harness.phone.setCall("ringing", "0301112222")
        const view = make()
        const panel = child(view, "quickActionPanel")
        const content = child(view, "callContent")
        compare(shown(view, "quickActionPanel"), true)
        compare(shown(view, "quickPanelToggle"), false)
        if (data.side === "left")
            verify(panel.x < content.x)
        else if (data.side === "right")
            verify(panel.x > content.x)
        else
            verify(panel.y > content.y)
        compare(panel.vertical, data.side !== "bottom")

        mouseClick(child(view, "hideQuickPanel"))
        compare(shown(view, "quickActionPanel"), false)
        compare(shown(view, "quickPanelToggle"), true)
        // Hidden while ringing, it stays hidden once the call is answered.
        mouseClick(child(view, "acceptButton"))
        compare(Phone.state, PhoneCallState.Kind.connected)
        compare(shown(view, "quickActionPanel"), false)
        mouseClick(child(view, "quickPanelToggle"))
        compare(shown(view, "quickActionPanel"), true)
    }

    function test_noPanelAndNoToggleWhenTheActionsAreOff() {
        Harness.setQuickActions({ enabled: false, sections: [ { name: "A", actions: [ { alias: "x" } ] } ] })
        for (const kind of ["ringing", "connected", "calling"]) {
            Harness.phone.setCall(kind, "0301112222")
            const view = make()
            compare(shown(view, "quickActionPanel"), false, kind)
            compare(shown(view, "quickPanelToggle"), false, kind)
        }
    }

    function test_aPanelThatDoesNotStartVisibleOpensOnRequest() {
        Harness.setQuickActions({ enabled: true, startVisible: false, sections: [] })
        Harness.phone.setCall("connected", "0301112222")
        const view = make()
        compare(shown(view, "quickActionPanel"), false)
        mouseClick(child(view, "quickPanelToggle"))
        compare(shown(view, "quickActionPanel"), true)
    }

    function test_callerInformationShowsNotesAndEarlierCalls() {
        Harness.setContact("Anna", "Berg", "0301112222", "Bestellt immer dienstags.")
        Harness.setCalls("030 1112222", [
            { direction: "missed", minutesAgo: 30, callback: true },
            { direction: "outgoing", minutesAgo: 60, memo: "Angebot geschickt" },
            { direction: "incoming", minutesAgo: 90 },
            { direction: "incoming", minutesAgo: 120, memo: "zu alt" },
        ])
        Harness.phone.setCall("ringing", "0301112222")
        const view = make()
        compare(shown(view, "callerInfo"), true)
        compare(child(view, "callerNotes").text, "Bestellt immer dienstags.")
        compare(child(view, "previousCalls").count, 3)
        compare(child(view, "callLine").text, "16.12.26, 09:30 · Verpasst")
        compare(shown(view, "callbackMark"), true)
        Harness.phone.setCall("ringing", "12")
        compare(shown(view, "callerInfo"), false)
    }

    // The view in a window of its own at the call window's width of 460.
    Component {
        id: windowComponent
        Window {
            property alias view: windowView
            width: 460
            height: 700
            visible: true
            ActiveCallView {
                id: windowView
                anchors.fill: parent
            }
        }
    }
    function makeNarrow() {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(window !== null)
        waitForRendering(window.view)
        return window.view
    }

    // Nothing lies outside the view's window once its layouts have settled.
    function expectInsideWindow(view) {
        const window = view.Window.window
        tryVerify(() => WindowShape.outsideWindow(window).length === 0, 2000)
        const outside = WindowShape.outsideWindow(window)
        verify(outside.length === 0, outside.join("\n"))
    }

    function insideView(view, name) {
        const item = child(view, name)
        const place = item.mapToItem(view, 0, 0)
        return place.x >= -1 && place.x + item.width <= view.width + 1
    }

    // The VIP mark reads on the call window's background in either appearance.
    function test_theVIPMarkReadsInBothAppearances() {
        Harness.phone.setCall("ringing", "0301112222", "Anna Berg")
        Harness.phone.setVIP(true)
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const view = make()
            const label = child(view, "vipLabel")
            verify(shown(view, "vipLabel"))
            const ratio = contrastRatio(label.color, view.palette.window)
            verify(ratio >= 4.5, appearance + ": " + label.color + " on " + view.palette.window + " is " + ratio.toFixed(2))
            view.destroy()
            wait(0)
        }
        Harness.appearance = "light"
    }

    function test_longTextsWrapInsideTheColumn() {
        Harness.phone.setCall("connected", "0301112222", "Anna Berg")
        Harness.phone.setAudioNotice("Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser "
                                     + "Kombination nicht verfügbar.")
        Harness.phone.setAnnouncement("", "Ansage läuft – danach geht es ganz normal mit dem Anrufbeantworter weiter, "
                                      + "wie in den Einstellungen festgelegt")
        Harness.phone.setHold(true, false, true)
        const view = makeNarrow()
        tryCompare(child(view, "audioNoticeCapsule"), "opacity", 1)
        settle(view)
        expectInsideWindow(view)
        verify(child(view, "audioNoticeCapsule").width <= view.columnWidth)
        verify(child(view, "audioNoticeCapsule").height > 40, "the notice wraps onto a second line")
        for (const name of ["audioButton", "hangUpButton", "muteButton"])
            verify(insideView(view, name), name)
    }

    function test_theAudioPopupFitsInsideTheWindowWithoutScrollingSideways() {
        Harness.phone.setCall("connected", "0301112222")
        const view = makeNarrow()
        settle(view)
        mouseClick(child(view, "audioButton"))
        const popup = child(view, "audioPopup")
        tryCompare(popup, "opened", true)
        waitForItemPolished(popup.contentItem)
        const place = popup.contentItem.mapToItem(view, 0, 0)
        verify(place.x >= 0 && place.x + popup.contentItem.width <= view.width,
               "popup across " + place.x + " … " + (place.x + popup.contentItem.width))
        verify(place.y >= 0, "popup top " + place.y)
        expectInsideWindow(view)
        verify(child(view, "audioControls").compact)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
    }

    function test_theTitleAndNumberCanBeSelectedAndCopied() {
        Harness.phone.setCall("connected", "0301112222", "Anna Berg")
        const view = make()
        const note = child(view, "noteField")
        for (const name of ["callTitle", "callNumber"]) {
            const text = child(view, name)
            text.forceActiveFocus()
            text.selectAll()
            keyClick(Qt.Key_C, Qt.ControlModifier)
            note.forceActiveFocus()
            note.selectAll()
            note.paste()
            compare(note.text, text.text, name)
        }
        compare(note.text, "0301112222")
    }
}
