import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// The context menu of a telephone number: laid over a view (anchors.fill), a right click
// offers "Nummer kopieren". A number that is no real number (anonymous, empty) offers
// nothing, so no menu opens.
MouseArea {
    id: area

    property string number
    readonly property bool offersCopy: NumberCopy.canCopy(number)

    acceptedButtons: Qt.RightButton
    onClicked: (mouse) => {
        if (offersCopy)
            menu.popup(area, mouse.x, mouse.y)
    }

    FittedMenu {
        id: menu
        objectName: "copyNumberMenu"

        MenuItem {
            objectName: "copyNumberItem"
            text: "Nummer kopieren"
            onTriggered: NumberCopy.copy(area.number)
        }
    }
}
