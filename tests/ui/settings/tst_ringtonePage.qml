import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The ringtone page on the controller's virtual clock: a row tap chooses and plays, the
// preview button plays or stops, a call allows only choosing, the button resets 7.5 s after
// a preview began, the volume's bounds, and leaving the page stops the preview.
RzTestCase {
    id: testCase
    name: "RingtonePage"
    when: windowShown
    width: 900
    height: 1900

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1900
            page: SettingsPage.Value.ringtone
        }
    }

    function init() {
        Harness.phone.reset()
        Phone.stopPreview()
        Phone.ringtone = Ringtone.Value.softBell
        Phone.ringVolume = 0.8
        Phone.ringCrescendo = false
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function row(view, tone) {
        return findChild(view, "tone-" + tone)
    }
    function button(view, tone) {
        return findChild(row(view, tone), "previewButton")
    }
    function tapRow(view, tone) {
        mouseClick(row(view, tone), 200, row(view, tone).height / 2)
    }
    function previewing() {
        return Phone.hasPreviewingTone ? Phone.previewingTone : -1
    }

    function test_everyToneInItsOrder() {
        const view = make()
        for (let tone = 0; tone < 22; ++tone)
            verify(row(view, tone) !== null, tone)
        verify(row(view, 22) === null)
        compare(findChild(row(view, Ringtone.Value.softBell), "mark").symbol, "checkmark.circle.fill")
        compare(findChild(row(view, Ringtone.Value.system), "mark").symbol, "circle")
    }

    function test_aRowTapChoosesAndPlaysTheButtonPlaysOrStops() {
        const view = make()
        tapRow(view, Ringtone.Value.harp)
        compare(Phone.ringtone, Ringtone.Value.harp)
        compare(previewing(), Ringtone.Value.harp)
        compare(button(view, Ringtone.Value.harp).symbol, "stop.circle.fill")
        compare(button(view, Ringtone.Value.harp).tooltip, "Stoppen")
        compare(findChild(row(view, Ringtone.Value.harp), "mark").symbol, "checkmark.circle.fill")
        compare(JSON.parse(Harness.preferencesText()).ringtone, "harp")

        Harness.phone.advance(5000)
        tapRow(view, Ringtone.Value.harp)
        compare(previewing(), Ringtone.Value.harp, "the tapped row that plays starts again")
        Harness.phone.advance(5000)
        compare(previewing(), Ringtone.Value.harp, "its 7.5 s begin anew")

        mouseClick(button(view, Ringtone.Value.harp))
        compare(previewing(), -1, "its button stops it")
        compare(button(view, Ringtone.Value.harp).symbol, "play.circle")
        compare(button(view, Ringtone.Value.harp).tooltip, "Anhören")
        compare(Phone.ringtone, Ringtone.Value.harp)
    }

    // Clicked before its tip has shown, the preview button's tip then names the stop.
    function test_theTipShownAfterAQuickClickNamesTheStop() {
        const view = make()
        const preview = button(view, Ringtone.Value.harp)
        mouseMove(preview, preview.width / 2, preview.height / 2)
        tryVerify(() => preview.hovered)
        mouseClick(preview)
        compare(previewing(), Ringtone.Value.harp)
        const tip = findChild(preview, "previewTip") || preview.ToolTip.toolTip
        tryVerify(() => tip.visible, 3000, "the tip shows while the pointer stays")
        compare(tip.text, "Stoppen")
        mouseClick(preview)
        tryCompare(tip, "text", "Anhören")
        mouseMove(view, 1, 1)
    }

    function test_anotherButtonReplacesTheRunningPreviewWithoutChoosing() {
        const view = make()
        mouseClick(button(view, Ringtone.Value.organ))
        compare(previewing(), Ringtone.Value.organ)
        mouseClick(button(view, Ringtone.Value.kalimba))
        compare(previewing(), Ringtone.Value.kalimba)
        compare(button(view, Ringtone.Value.kalimba).symbol, "stop.circle.fill")
        compare(button(view, Ringtone.Value.organ).symbol, "play.circle")
        compare(Phone.ringtone, Ringtone.Value.softBell, "the button only plays")
    }

    function test_theButtonResetsSevenAndAHalfSecondsAfterThePreviewBegan() {
        const view = make()
        mouseClick(button(view, Ringtone.Value.dream))
        Harness.phone.advance(7499)
        compare(button(view, Ringtone.Value.dream).symbol, "stop.circle.fill")
        Harness.phone.advance(2)
        compare(button(view, Ringtone.Value.dream).symbol, "play.circle")
    }

    function test_duringACallOnlyTheMarkMoves() {
        const view = make()
        for (const kind of ["ringing", "calling", "connected"]) {
            Harness.phone.setCall(kind, "030 1234567")
            mouseClick(button(view, Ringtone.Value.celesta))
            compare(previewing(), -1, kind)
            tapRow(view, Ringtone.Value.guitar)
            compare(Phone.ringtone, Ringtone.Value.guitar, kind)
            compare(previewing(), -1, kind)
            compare(findChild(row(view, Ringtone.Value.guitar), "mark").symbol, "checkmark.circle.fill")
            Phone.ringtone = Ringtone.Value.softBell
            Harness.phone.setCall("idle", "")
        }
    }

    function test_theVolumeStaysWithinItsBoundsWithoutSteps() {
        const view = make()
        const slider = findChild(view, "volume")
        compare(slider.from, 0.2)
        compare(slider.to, 1.0)
        compare(slider.stepSize, 0)
        compare(slider.value, 0.8)
        mousePress(slider, slider.width / 2, slider.height / 2)
        mouseMove(slider, -200, slider.height / 2)
        mouseRelease(slider, -200, slider.height / 2)
        compare(Phone.ringVolume, 0.2)
        mousePress(slider, slider.leftPadding + 1, slider.height / 2)
        mouseMove(slider, slider.width + 200, slider.height / 2)
        mouseRelease(slider, slider.width + 200, slider.height / 2)
        compare(Phone.ringVolume, 1.0)
        mouseClick(slider, slider.leftPadding + slider.availableWidth * 0.37, slider.height / 2)
        verify(Phone.ringVolume > 0.2 && Phone.ringVolume < 1.0)
        verify(Math.abs(Phone.ringVolume * 10 - Math.round(Phone.ringVolume * 10)) > 1e-6, "no steps: " + Phone.ringVolume)
        compare(JSON.parse(Harness.preferencesText()).ringVolume, Phone.ringVolume)

        mouseClick(findChild(view, "crescendoSwitch"))
        compare(Phone.ringCrescendo, true)
    }

    function test_leavingThePageStopsThePreview() {
        const view = make()
        tapRow(view, Ringtone.Value.musicBox)
        compare(previewing(), Ringtone.Value.musicBox)
        view.destroy()
        tryCompare(Phone, "hasPreviewingTone", false)
    }
}
