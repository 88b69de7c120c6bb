import QtQuick
import QtQuick.Controls

// A row of joined buttons of which exactly one is chosen, as a page's filter bar: `model` is
// the list of titles, `currentIndex` the chosen one; a click chooses and says `activated`.
Row {
    id: control

    property var model: []
    property int currentIndex: 0

    signal activated(int index)

    function choose(index) {
        currentIndex = index
        activated(index)
    }

    spacing: -1

    Repeater {
        model: control.model.map((title, index) => ({ title: title, chosen: index === control.currentIndex }))
        onItemAdded: (index, item) => (item as Button).clicked.connect(() => control.choose(index))

        Button {
            required property var modelData
            required property int index

            objectName: "segment" + index
            text: modelData.title
            checkable: true
            checked: modelData.chosen
            highlighted: modelData.chosen
            focusPolicy: Qt.TabFocus
        }
    }
}
