import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Shared
import ReziziRiza.Testing

// The shared sheet, alert, confirmation, empty state, segmented control, disclosure group and
// count badge.
RzTestCase {
    id: testCase
    name: "SheetsAndForms"
    when: windowShown
    width: 700
    height: 500

    Sheet {
        id: sheet
        width: 300
        Button {
            objectName: "inside"
            text: "Drinnen"
        }
    }
    AlertDialog {
        id: alert
        message: "Etwas ist passiert."
    }
    ConfirmationDialog {
        id: confirmation
        title: "Anrufliste wirklich leeren?"
        confirmText: "Anrufliste leeren"
    }
    SignalSpy { id: confirmed; target: confirmation; signalName: "confirmed" }
    SignalSpy { id: cancelled; target: confirmation; signalName: "cancelled" }
    EmptyStateView {
        id: empty
        x: 350
        symbol: "person.2"
        title: "Keine Kontakte"
        description: "Speichere deinen ersten Kontakt – auch jederzeit mit Strg+N."
        actionText: "Neuer Kontakt"
    }
    SignalSpy { id: emptyAction; target: empty; signalName: "actionTriggered" }
    SegmentedControl {
        id: segments
        y: 300
        model: ["Alle", "Verpasst", "Rückrufe (2)"]
    }
    SignalSpy { id: activated; target: segments; signalName: "activated" }
    DisclosureGroup {
        id: disclosure
        y: 360
        width: 300
        title: "Anleitung"
        Label { objectName: "step"; text: "1. Schritt" }
    }
    CountBadge {
        id: badge
        y: 450
    }

    function test_aSheetClosesOnEscapeButNotOnAClickBesideIt() {
        sheet.open()
        tryVerify(() => sheet.opened)
        mouseClick(testCase, 10, 10)
        verify(sheet.visible, "a click beside it leaves it open")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !sheet.visible)
        sheet.closesOnEscape = false
        sheet.open()
        tryVerify(() => sheet.opened)
        keyClick(Qt.Key_Escape)
        verify(sheet.visible)
        sheet.close()
        tryVerify(() => !sheet.visible)
        sheet.closesOnEscape = true
    }

    function test_theAlertSaysHinweisAndOKClosesIt() {
        alert.open()
        tryVerify(() => alert.opened)
        compare(alert.title, "Hinweis")
        compare(findChild(alert, "alertMessage").text, "Etwas ist passiert.")
        mouseClick(findChild(alert, "alertOK"))
        tryVerify(() => !alert.visible)
    }

    function test_theConfirmationTellsWhichWayItEnded() {
        confirmed.clear()
        cancelled.clear()
        confirmation.open()
        tryVerify(() => confirmation.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !confirmation.visible)
        compare(cancelled.count, 1)
        compare(confirmed.count, 0)
        confirmation.open()
        tryVerify(() => confirmation.opened)
        const button = findChild(confirmation, "confirmationConfirm")
        compare(button.text, "Anrufliste leeren")
        mouseClick(button)
        tryVerify(() => !confirmation.visible)
        compare(confirmed.count, 1)
        compare(cancelled.count, 1)
    }

    function test_theEmptyStateOffersItsAction() {
        mouseClick(findChild(empty, "emptyStateAction"))
        compare(emptyAction.count, 1)
        empty.actionText = ""
        verify(!findChild(empty, "emptyStateAction").visible)
    }

    function test_oneSegmentIsChosenAtATime() {
        compare(segments.currentIndex, 0)
        mouseClick(findChild(segments, "segment2"))
        compare(segments.currentIndex, 2)
        compare(activated.count, 1)
        compare(activated.signalArguments[0][0], 2)
        verify(findChild(segments, "segment2").checked)
        verify(!findChild(segments, "segment0").checked)
        segments.currentIndex = 1
        verify(findChild(segments, "segment1").checked)
        verify(!findChild(segments, "segment2").checked)
    }

    function test_theDisclosureFoldsItsContent() {
        verify(!disclosure.expanded)
        verify(!findChild(disclosure, "step").visible)
        mouseClick(findChild(disclosure, "disclosureHeader"))
        verify(disclosure.expanded)
        verify(findChild(disclosure, "step").visible)
    }

    function test_aCountBadgeShowsNothingForZero() {
        verify(!badge.visible)
        badge.count = 4
        verify(badge.visible)
        badge.count = 1234
        verify(badge.visible)
        badge.count = 0
        verify(!badge.visible)
    }
}
