import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Testing

// Every button design with every kind, and the small shared views.
ScreenshotTestCase {
    name: "CallControlScreenshots"

    readonly property var designs: [
        { name: "classic", value: ButtonDesign.Value.classic },
        { name: "tiles", value: ButtonDesign.Value.tiles },
        { name: "circles", value: ButtonDesign.Value.circles },
        { name: "capsules", value: ButtonDesign.Value.capsules },
        { name: "outline", value: ButtonDesign.Value.outline },
        { name: "minimal", value: ButtonDesign.Value.minimal },
        { name: "large", value: ButtonDesign.Value.large }
    ]
    readonly property var kinds: [
        { title: "Stumm", symbol: "mic.slash.fill", value: CallControlKind.Value.normal },
        { title: "Halten", symbol: "pause.fill", value: CallControlKind.Value.active },
        { title: "Annehmen", symbol: "phone.fill", value: CallControlKind.Value.answer },
        { title: "Auflegen", symbol: "phone.down.fill", value: CallControlKind.Value.hangUp }
    ]

    Pane {
        id: grid
        width: 760
        padding: 16

        GridLayout {
            width: parent.width
            columns: 5
            columnSpacing: 12
            rowSpacing: 12

            Repeater {
                model: kinds
                Label {
                    required property var modelData
                    required property int index
                    text: modelData.title
                    font.bold: true
                    Layout.row: 0
                    Layout.column: index + 1
                }
            }
            Repeater {
                model: designs

                Label {
                    required property var modelData
                    required property int index
                    text: modelData.name
                    Layout.row: index + 1
                    Layout.column: 0
                }
            }
            Repeater {
                model: designs.length * kinds.length

                CallControl {
                    required property int index
                    readonly property var design: designs[Math.floor(index / kinds.length)]
                    readonly property var role: kinds[index % kinds.length]
                    title: role.title
                    systemImage: role.symbol
                    kind: role.value
                    designOverride: design.value
                    Layout.row: Math.floor(index / kinds.length) + 1
                    Layout.column: index % kinds.length + 1
                    Layout.fillWidth: true
                    Layout.preferredWidth: 130
                }
            }
        }
    }

    Pane {
        id: smallViews
        y: grid.height + 10
        width: 760
        padding: 16

        ColumnLayout {
            width: parent.width
            spacing: 12

            RowLayout {
                spacing: 12
                AvatarView { initials: AvatarInitials.of("Anna Schmidt"); size: 60 }
                AvatarView { initials: AvatarInitials.of("0301234"); size: 40 }
                AvatarView { imageData: Harness.samplePhoto(); size: 60 }
            }
            InfoFooter {
                summary: "Die Telefonie läuft über die FRITZ!Box im eigenen Netz."
                details: "Eine längere Erklärung, die erst im Hinweisfenster erscheint."
                Layout.fillWidth: true
            }
        }
    }

    function test_everyDesignWithEveryKind() {
        shoot(grid, "anrufknoepfe")
    }

    function test_avatarsAndFooter() {
        shoot(smallViews, "avatar-und-hinweis")
    }
}
