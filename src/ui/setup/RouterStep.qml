import QtQuick
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Setup

// The list of router kinds; a click on a row is the only way on from here.
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property var colors: ({ "green": SystemColors.green, "orange": SystemColors.orange,
                                     "red": SystemColors.red, "blue": SystemColors.blue })

    spacing: 10

    StepTitle {
        title: "Welchen Router hast du?"
        subtitle: "Klicke auf deinen Router."
    }
    Repeater {
        model: page.wizard.routerKinds()
        delegate: RouterRow {}
        onItemAdded: (index, item) => {
            const row = item as RouterRow
            const kind = page.wizard.routerKinds()[index]
            row.objectName = "router-" + index
            row.text = page.wizard.routerKindTitle(kind)
            row.subtitle = page.wizard.routerKindSubtitle(kind)
            row.symbol = page.wizard.routerKindSymbol(kind)
            row.tint = page.colors[page.wizard.routerKindColor(kind)]
            row.marked = page.wizard.isMarked(kind)
            row.clicked.connect(() => page.wizard.choose(kind))
        }
    }
}
