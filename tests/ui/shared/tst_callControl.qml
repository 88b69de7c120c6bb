import QtQuick
import QtTest
import ReziziRiza.Shared
import ReziziRiza.Testing

RzTestCase {
    name: "CallControl"
    when: windowShown
    width: 600
    height: 400

    CallControl {
        id: answer
        title: "Annehmen"
        systemImage: "phone.fill"
        kind: CallControlKind.Value.answer
    }
    CallControl {
        id: mute
        y: 100
        title: "Stumm"
        systemImage: "mic.slash.fill"
        kind: CallControlKind.Value.normal
    }
    CallControl {
        id: preview
        y: 200
        title: "Vorschau"
        systemImage: "phone.down.fill"
        kind: CallControlKind.Value.hangUp
        designOverride: ButtonDesign.Value.tiles
    }
    SystemPalette {
        id: system
    }
    SignalSpy {
        id: clicks
        target: mute
        signalName: "clicked"
    }

    function init() {
        Theme.buttonDesign = ButtonDesign.Value.classic
        Theme.resetColors()
    }

    function test_colourComesFromTheKind() {
        compare(answer.color, Theme.answerColor)
        compare(mute.color, Theme.accentColor)
        compare(preview.color, Theme.hangUpColor)
        mute.kind = CallControlKind.Value.active
        compare(mute.color, SystemColors.orange)
        mute.kind = CallControlKind.Value.normal
        Theme.answerHex = "kein Hex"
        compare(answer.color, Qt.color("#34C759"), "a text that is no colour falls back to the system green")
    }

    function test_inCirclesAnswerIsWhiteOnFullColourAndNormalIsPrimaryOnTheAccent() {
        Theme.buttonDesign = ButtonDesign.Value.circles
        const answerCircle = findChild(answer, "circle")
        compare(answerCircle.color, Theme.answerColor)
        compare(findChild(answer, "circleSymbol").color, Qt.color("white"))
        const muteCircle = findChild(mute, "circle")
        compare(muteCircle.color, Qt.alpha(Theme.accentColor, 0.16))
        compare(findChild(mute, "circleSymbol").color, system.buttonText)
    }

    function test_switchingTheDesignRedrawsAtOnceButAnOverrideStays() {
        compare(answer.design, ButtonDesign.Value.classic)
        Theme.buttonDesign = ButtonDesign.Value.large
        compare(answer.design, ButtonDesign.Value.large)
        compare(answer.implicitHeight, 74)
        compare(preview.design, ButtonDesign.Value.tiles)
        compare(preview.implicitHeight, 56)
        Theme.buttonDesign = ButtonDesign.Value.minimal
        compare(answer.implicitWidth, 44)
        compare(answer.implicitHeight, 44)
        verify(findChild(answer, "minimalSymbol").visible)
        compare(answer.Accessible.name, "Annehmen")
    }

    function test_onlyClassicButtonsShowNoTooltip() {
        compare(mute.tooltip, "")
        for (const design of [ButtonDesign.Value.tiles, ButtonDesign.Value.circles, ButtonDesign.Value.capsules,
                              ButtonDesign.Value.outline, ButtonDesign.Value.minimal, ButtonDesign.Value.large]) {
            Theme.buttonDesign = design
            compare(mute.tooltip, "Stumm")
        }
        compare(preview.tooltip, "Vorschau")
    }

    function test_aClickRunsTheAction() {
        clicks.clear()
        mouseClick(mute)
        compare(clicks.count, 1)
        Theme.buttonDesign = ButtonDesign.Value.outline
        mouseClick(mute)
        compare(clicks.count, 2)
    }
}
