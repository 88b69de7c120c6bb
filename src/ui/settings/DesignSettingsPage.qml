import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Design": light or dark windows, the accent colour (nine swatches or any colour),
// the colours of the answer and hang-up buttons, and the design of the call buttons, each
// design shown with a live preview. Every control writes Theme at once; the page keeps
// nothing of its own.
SettingsForm {
    id: page

    objectName: "designSettings"

    FormSection {
        header: "Erscheinungsbild"
        Layout.fillWidth: true

        FormRow {
            label: "Darstellung"
            SegmentedControl {
                objectName: "appearance"
                // Where the three choices do not fit beside each other, a drop-down list.
                maximumWidth: width > 0 ? width : 100000
                // The choices in the order of the appearances.
                model: DesignChoices.appearanceLabels
                currentIndex: Theme.appearance
                onActivated: (index) => Theme.appearance = index
            }
        }
    }

    FormSection {
        header: "Farben"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Die Akzentfarbe gilt für Knöpfe, Schalter, Markierungen und Avatare."
            details: "Voreingestellt ist das Blau deines App-Symbols. Mit „Eigene Akzentfarbe“ wählst du jede beliebige "
                + "Farbe. Annehmen- und Auflegen-Farbe gelten für die Anruf-Knöpfe überall in der App, auch in der "
                + "Systemleiste. Die Markierung in der Seitenleiste folgt ebenfalls der Akzentfarbe."
        }

        ColumnLayout {
            spacing: 10
            Layout.fillWidth: true

            Label {
                text: "Akzentfarbe"
            }
            Flow {
                objectName: "swatches"
                spacing: 10
                Layout.leftMargin: 4 + 4
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                Layout.fillWidth: true

                Repeater {
                    model: Theme.colorPresets

                    Swatch {
                        required property var modelData
                        objectName: "swatch-" + modelData.id
                        preset: modelData
                    }
                }
            }
        }
        ColorPickerRow {
            objectName: "accentPicker"
            label: "Eigene Akzentfarbe"
            field: "accentHex"
            hex: Theme.accentHex
        }
        ColorPickerRow {
            objectName: "answerPicker"
            label: "Annehmen / Anrufen"
            field: "answerHex"
            hex: Theme.answerHex
        }
        ColorPickerRow {
            objectName: "hangUpPicker"
            label: "Auflegen / Ablehnen"
            field: "hangUpHex"
            hex: Theme.hangUpHex
        }
        Button {
            objectName: "resetColors"
            text: "Standardfarben wiederherstellen"
            onClicked: Theme.resetColors()
        }
    }

    FormSection {
        header: "Knöpfe im Anruffenster"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Antippen wählt das Design. Die Vorschau zeigt, wie es aussieht."
            details: "„Standard“ entspricht dem bisherigen Aussehen. Bei allen Designs sind die Knöpfe gleich breit und "
                + "der Text wird nie abgeschnitten – er wird bei Bedarf etwas kleiner. „Nur Symbole“ zeigt den Text, "
                + "wenn du mit der Maus auf einen Knopf zeigst."
        }

        Repeater {
            model: DesignChoices.designs

            DesignRow {
                required property var modelData
                objectName: "design-" + modelData.design
                choice: modelData
                Layout.fillWidth: true
            }
        }
    }

    // A preset as a round swatch; ringed while it is the accent colour.
    component Swatch: AbstractButton {
        id: swatch

        property var preset
        readonly property bool ringed: DesignChoices.ringed(Theme.accentHex, preset.hex)

        implicitWidth: 24
        implicitHeight: 24
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.text: preset.name
        ToolTip.delay: 600
        Accessible.name: preset.name
        onClicked: Theme.accentHex = preset.hex

        background: Rectangle {
            radius: width / 2
            color: DesignChoices.colorOf(swatch.preset.hex)
        }
        contentItem: Item {}

        Rectangle {
            objectName: "ring"
            anchors.centerIn: parent
            width: parent.width + 8
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.8)
            visible: swatch.ringed
        }
    }

    // A colour setting: its label, and a button in the colour that opens the colour dialog
    // (without opacity); the choice is stored as #RRGGBB text.
    component ColorPickerRow: RowLayout {
        id: pickerRow

        property string label
        property string field
        property string hex
        readonly property color shown: DesignChoices.colorOf(hex)

        spacing: 12
        Layout.fillWidth: true

        Label {
            text: pickerRow.label
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Button {
            objectName: "well"
            implicitWidth: 44
            implicitHeight: 24
            Accessible.name: pickerRow.label
            onClicked: {
                chooser.active = true
                const dialog = chooser.item as ColorChooser
                dialog.openFor(pickerRow.field, pickerRow.shown, pickerRow.label)
            }

            contentItem: Rectangle {
                objectName: "wellColor"
                radius: 4
                color: pickerRow.shown
                border.color: palette.mid
            }
        }
        // The dialog is made on the first click, so the page opens without it.
        Loader {
            id: chooser
            active: false
            visible: false
            sourceComponent: ColorChooser {
                objectName: "colorChooser"
            }
        }
    }

    // One button design: the mark, title and description, and four call buttons drawn in it.
    // The preview takes no clicks: a click anywhere in the row chooses the design.
    component DesignRow: Item {
        id: designRow

        property var choice
        readonly property bool chosen: Theme.buttonDesign === choice.design

        implicitHeight: rowColumn.implicitHeight + 12

        ColumnLayout {
            id: rowColumn
            y: 6
            width: parent.width
            spacing: 10

            RowLayout {
                spacing: 10
                Layout.fillWidth: true

                SymbolIcon {
                    objectName: "mark"
                    symbol: designRow.chosen ? "checkmark.circle.fill" : "circle"
                    size: TextStyles.title3 + 2
                    color: designRow.chosen ? Theme.accentColor : palette.placeholderText
                }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true

                    Label {
                        text: designRow.choice.title
                        font.bold: true
                        Layout.fillWidth: true
                    }
                    Label {
                        text: designRow.choice.description
                        font.pixelSize: TextStyles.caption
                        color: palette.placeholderText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            RowLayout {
                objectName: "preview"
                spacing: 10
                Layout.leftMargin: 30
                Layout.maximumWidth: 420
                Layout.fillWidth: true

                PreviewControl {
                    title: "Stumm"
                    systemImage: "mic.fill"
                    kind: CallControlKind.Value.normal
                    designOverride: designRow.choice.design
                }
                PreviewControl {
                    title: "Fortsetzen"
                    systemImage: "play.fill"
                    kind: CallControlKind.Value.active
                    designOverride: designRow.choice.design
                }
                PreviewControl {
                    title: "Annehmen"
                    systemImage: "phone.fill"
                    kind: CallControlKind.Value.answer
                    designOverride: designRow.choice.design
                }
                PreviewControl {
                    title: "Auflegen"
                    systemImage: "phone.down.fill"
                    kind: CallControlKind.Value.hangUp
                    designOverride: designRow.choice.design
                }
            }
        }

        // Over the whole row, previews included, so that they never act.
        MouseArea {
            objectName: "rowArea"
            anchors.fill: parent
            onClicked: Theme.buttonDesign = designRow.choice.design
        }
    }

    // A call button of a design row's preview, as wide as the others.
    component PreviewControl: CallControl {
        focusPolicy: Qt.NoFocus
        Layout.fillWidth: true
        Layout.preferredWidth: 1
    }
}
