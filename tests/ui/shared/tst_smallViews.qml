import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Testing

// The avatar, the info footer, the number's copy menu, and a switch and a disabled button in
// either appearance.
RzTestCase {
    id: testCase
    name: "SmallViews"
    when: windowShown
    width: 600
    height: 500

    AvatarView {
        id: avatar
        initials: AvatarInitials.of("Schmidt, Anna")
        size: 60
    }
    InfoFooter {
        id: footer
        y: 100
        width: 500
        summary: "Kurz gesagt."
        details: "Die lange Erklärung."
    }
    Rectangle {
        id: numberRow
        y: 200
        width: 300
        height: 40
        property alias number: copyMenu.number

        CopyNumberMenu {
            id: copyMenu
            anchors.fill: parent
            number: " 030 1234567\n"
        }
    }

    Component {
        id: controlsComponent
        Column {
            y: 300
            OnOffSwitch {
                objectName: "offSwitch"
                text: "Beim Klick auf eine Nummer sofort anrufen"
            }
            Button {
                objectName: "disabledButton"
                text: "Standardanwendungen öffnen …"
                enabled: false
            }
        }
    }

    // In the dark a switch that is off shows its edge against the window (3:1, as an outline
    // wants), and a disabled button's text reads on the button; the light appearance keeps
    // the style's own edge.
    function test_anOffSwitchAndADisabledButtonReadInTheDark() {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const column = createTemporaryObject(controlsComponent, testCase)
            verify(column !== null)
            const window = column.palette.window
            const track = findChild(column, "offSwitch").indicator
            const button = findChild(column, "disabledButton")
            const text = button.contentItem.color
            const edge = findChild(track, "edge")
            compare(edge.visible, appearance === "dark")
            if (appearance === "dark") {
                for (const line of [track.border.color, edge.border.color]) {
                    const ratio = contrastRatio(line, window)
                    verify(ratio >= 3, "the off switch's edge " + line + " on " + window + " is " + ratio.toFixed(2))
                }
                const label = contrastRatio(text, button.palette.button)
                verify(label >= 3, "the disabled text " + text + " on " + button.palette.button + " is " + label.toFixed(2))
                verify(contrastRatio(text, window) < contrastRatio(column.palette.windowText, window),
                       "a disabled text stays dimmer than an enabled one")
            } else {
                compare(String(track.border.color), String(Qt.darker(window, 1.4)))
            }
        }
        Harness.appearance = "light"
    }

    function test_theAvatarShowsInitialsOrThePhoto() {
        compare(avatar.initials, "SA")
        verify(!avatar.showsImage)
        avatar.imageData = Harness.bytes("kein Bild")
        verify(!avatar.showsImage, "bytes that are no picture show the initials")
        avatar.imageData = Harness.samplePhoto()
        verify(avatar.showsImage)
        avatar.imageData = undefined
        verify(!avatar.showsImage)
    }

    function test_theInfoButtonOpensAndClosesTheDetails() {
        const button = findChild(footer, "infoButton")
        const popup = findChild(footer, "detailsPopup")
        compare(button.ToolTip.text, "Mehr dazu")
        verify(!popup.visible)
        mouseClick(button)
        tryVerify(() => popup.opened)
        verify(footer.showDetails)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !popup.visible)
        verify(!footer.showDetails)
    }

    function test_theCopyMenuPutsTheTrimmedNumberOnTheClipboard() {
        Harness.setClipboardText("vorher")
        const menu = findChild(copyMenu, "copyNumberMenu")
        mouseClick(numberRow, 20, 20, Qt.RightButton)
        tryVerify(() => menu.opened)
        const item = findChild(menu, "copyNumberItem")
        compare(item.text, "Nummer kopieren")
        mouseClick(item)
        tryVerify(() => !menu.visible)
        compare(Harness.clipboardText(), "030 1234567")
    }

    function test_anAnonymousCallerOffersNoCopy() {
        copyMenu.number = "anonymous"
        mouseClick(numberRow, 20, 20, Qt.RightButton)
        wait(50)
        verify(!findChild(copyMenu, "copyNumberMenu").visible)
        copyMenu.number = ""
        verify(!copyMenu.offersCopy)
        copyMenu.number = " 030 1234567\n"
    }
}
