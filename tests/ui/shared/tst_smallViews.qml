import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Testing

// The avatar, the info footer and the number's copy menu.
RzTestCase {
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
