import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The design page: the swatches and their ring, the colour wells and their dialog, the reset,
// the appearance picker and the design rows with their previews.
RzTestCase {
    id: testCase
    name: "DesignPage"
    when: windowShown
    width: 900
    height: 1800

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1800
            page: SettingsPage.Value.design
        }
    }

    function init() {
        Theme.resetColors()
        Theme.buttonDesign = ButtonDesign.Value.classic
        Theme.appearance = AppearanceMode.Value.light
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function ringedSwatches(view) {
        return Theme.colorPresets.filter(p => findChild(findChild(view, "swatch-" + p.id), "ring").visible).map(p => p.id)
    }

    function wellColor(view, picker) {
        return findChild(findChild(view, picker), "wellColor").color
    }

    function test_aSwatchClickSetsTheAccentAndMovesTheRing() {
        const view = make()
        compare(ringedSwatches(view), ["tamber"])
        mouseClick(findChild(view, "swatch-petrol"))
        compare(Theme.accentHex, "#4E8A97")
        compare(ringedSwatches(view), ["petrol"])
        compare(JSON.parse(Harness.preferencesText()).designAccent, "#4E8A97")

        Theme.accentHex = "#e0457b"
        compare(ringedSwatches(view), ["pink"], "a lower-case text lights its swatch")
        Theme.accentHex = "#123456"
        compare(ringedSwatches(view), [], "a colour of none of them")
    }

    function test_theResetBringsBackTheColoursOnly() {
        const view = make()
        Theme.accentHex = "#123456"
        Theme.answerHex = "#000000"
        Theme.hangUpHex = "#FFFFFF"
        Theme.buttonDesign = ButtonDesign.Value.circles
        Theme.appearance = AppearanceMode.Value.dark
        mouseClick(findChild(view, "resetColors"))
        compare(ringedSwatches(view), ["tamber"])
        compare(wellColor(view, "answerPicker"), Qt.color("#30A14E"))
        compare(wellColor(view, "hangUpPicker"), Qt.color("#E5484D"))
        compare(Theme.buttonDesign, ButtonDesign.Value.circles)
        compare(Theme.appearance, AppearanceMode.Value.dark)
    }

    function test_anUnreadableColourShowsGrayWithoutAWarning() {
        const view = make()
        for (const text of ["", "#12345", "#12345G", "blau"]) {
            Theme.answerHex = text
            compare(wellColor(view, "answerPicker"), Qt.color("#8E8E93"), text)
            Theme.accentHex = text
            compare(ringedSwatches(view), [], text)
        }
    }

    function test_theColourDialogStoresTheChoiceAsUpperCaseText() {
        const view = make()
        mouseClick(findChild(findChild(view, "accentPicker"), "well"))
        const chooser = findChild(findChild(view, "accentPicker"), "colorChooser")
        tryCompare(chooser, "visible", true)
        compare(chooser.title, "Eigene Akzentfarbe")
        compare(chooser.selectedColor.toString(), "#3a5fcd")
        chooser.selectedColor = Qt.rgba(0x8E / 255, 0x5B / 255, 0xD9 / 255, 1)
        chooser.accept()
        compare(Theme.accentHex, "#8E5BD9")
        compare(ringedSwatches(view), ["purple"], "a picked colour equal to a preset lights it")

        mouseClick(findChild(findChild(view, "hangUpPicker"), "well"))
        const hangUp = findChild(findChild(view, "hangUpPicker"), "colorChooser")
        tryCompare(hangUp, "visible", true)
        hangUp.selectedColor = "#102030"
        hangUp.reject()
        compare(Theme.hangUpHex, "#E5484D", "cancelled: nothing stored")
    }

    function test_theAppearancePickerSetsTheTheme() {
        const view = make()
        const picker = findChild(view, "appearance")
        compare(picker.currentIndex, 1)
        mouseClick(findChild(picker, "segment2"))
        compare(Theme.appearance, AppearanceMode.Value.dark)
        // The segments are made anew for each choice.
        waitForRendering(view)
        mouseClick(findChild(picker, "segment0"))
        compare(Theme.appearance, AppearanceMode.Value.system)
        compare(JSON.parse(Harness.preferencesText()).designAppearance, "system")
    }

    // A title that shrinks to fit its preview button stays centred in it, as the titles at
    // their full size are.
    function test_aShrunkTitleStaysCentredInItsPreview() {
        const view = make()
        const row = findChild(view, "design-" + ButtonDesign.Value.classic)
        const controls = Array.from(findChild(row, "preview").children).filter(c => c.designOverride !== undefined)
        let shrunk = 0
        for (const control of controls) {
            const title = findChild(control, "title")
            waitForItemPolished(title.parent)
            const free = title.height - title.contentHeight
            const top = title.verticalAlignment === Text.AlignVCenter ? free / 2
                      : title.verticalAlignment === Text.AlignBottom ? free : 0
            const centre = title.mapToItem(control, 0, top + title.contentHeight / 2).y
            fuzzyCompare(centre, control.height / 2, 0.5, control.title + "'s text centred")
            if (free > 1)
                ++shrunk
        }
        verify(shrunk > 0, "a title shrinks in the preview")
    }

    function test_aClickOnARowOrItsPreviewChoosesTheDesign() {
        const view = make()
        for (let design = 0; design < 7; ++design) {
            const row = findChild(view, "design-" + design)
            const controls = Array.from(findChild(row, "preview").children).filter(c => c.designOverride !== undefined)
            compare(controls.length, 4)
            for (const control of controls)
                compare(control.design, design, "each preview shows its own design")
        }
        let answered = 0
        const before = Harness.phone.notifications().length
        const circles = findChild(view, "design-" + ButtonDesign.Value.circles)
        const answer = Array.from(findChild(circles, "preview").children).filter(c => c.title === "Annehmen")[0]
        answer.clicked.connect(() => ++answered)
        mouseClick(answer)
        compare(Theme.buttonDesign, ButtonDesign.Value.circles)
        compare(answered, 0, "the preview takes no click")
        compare(Phone.call.state, PhoneCallState.Kind.idle)
        compare(findChild(circles, "mark").symbol, "checkmark.circle.fill")
        compare(findChild(findChild(view, "design-0"), "mark").symbol, "circle")

        mouseClick(findChild(view, "design-" + ButtonDesign.Value.large), 600, 10)
        compare(Theme.buttonDesign, ButtonDesign.Value.large, "also the empty space of the row")
        compare(Harness.phone.notifications().length, before)
    }
}
