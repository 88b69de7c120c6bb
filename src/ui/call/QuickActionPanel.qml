import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Call

// The quick-action buttons beside (`vertical`) or below the call: one column per section of
// the stored settings, foldable (the fold is stored), the first nine visible buttons numbered
// for Strg+1 … Strg+9, and the controller's answer to a refused press below them.
Pane {
    id: panel

    property bool vertical: true
    readonly property alias model: quick

    signal hide()

    padding: 12
    implicitWidth: quick.idealWidth
    Layout.minimumWidth: Math.min(quick.idealWidth, 470)
    Layout.preferredWidth: quick.idealWidth

    background: Rectangle {
        radius: 12
        color: Qt.alpha(SystemColors.grey, 0.1)
    }

    QuickActionPanelModel {
        id: quick
    }

    // Strg+1 … Strg+9 press the numbered buttons.
    function press(number) {
        const id = quick.actionFor(number)
        if (id !== "")
            quick.run(id)
    }
    NumberKey { number: 1; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 2; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 3; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 4; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 5; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 6; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 7; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 8; enabled: panel.visible; onActivated: panel.press(number) }
    NumberKey { number: 9; enabled: panel.visible; onActivated: panel.press(number) }
    component NumberKey: Shortcut {
        property int number
        sequence: "Ctrl+" + number
    }

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            SymbolLabel {
                objectName: "quickPanelTitle"
                symbol: "square.grid.3x3.fill"
                text: quick.title
                pixelSize: TextStyles.title3
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "hideQuickPanel"
                flat: true
                contentItem: SymbolLabel {
                    symbol: "eye.slash"
                    text: "Ausblenden"
                    pixelSize: TextStyles.callout
                }
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Leiste ausblenden – oben rechts „Aktionen“ holt sie zurück"
                onClicked: panel.hide()
            }
        }

        ScrollView {
            objectName: "sectionArea"
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 160
            Layout.preferredHeight: panel.vertical ? 470 : 220
            ScrollBar.horizontal.policy: ScrollBar.AsNeeded
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Row {
                spacing: 8
                topPadding: 2
                bottomPadding: 2

                Repeater {
                    objectName: "sections"
                    model: quick.sections
                    delegate: SectionColumn {}
                    onItemAdded: (index, item) => {
                        item.toggleRequested.connect(quick.toggle)
                        item.runRequested.connect(quick.run)
                    }
                }
            }
        }

        RowLayout {
            visible: quick.message !== ""
            spacing: 6
            Layout.fillWidth: true
            SymbolIcon {
                symbol: "exclamationmark.triangle.fill"
                size: TextStyles.caption + 2
                color: SystemColors.orange
                Layout.alignment: Qt.AlignTop
            }
            Label {
                objectName: "quickPanelMessage"
                text: quick.message
                font.pixelSize: TextStyles.caption
                color: SystemColors.orange
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    // One section: its header folds it; below, its visible buttons or "Hier keine Knöpfe.".
    component SectionColumn: Pane {
        id: section
        required property var modelData
        objectName: "section-" + modelData.name
        width: modelData.collapsed ? 130 : 210
        padding: 8
        background: Rectangle {
            radius: 10
            color: Qt.alpha(SystemColors.grey, 0.08)
        }
        signal toggleRequested(string id)
        signal runRequested(string id)

        ColumnLayout {
            anchors.fill: parent
            spacing: 6

            AbstractButton {
                objectName: "sectionHeader"
                Layout.fillWidth: true
                implicitHeight: contentItem.implicitHeight
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: section.modelData.tooltip
                Accessible.name: section.modelData.name
                onClicked: section.toggleRequested(section.modelData.id)
                contentItem: RowLayout {
                    spacing: 6
                    SymbolIcon {
                        symbol: section.modelData.collapsed ? "chevron.right" : "chevron.down"
                        size: TextStyles.caption + 1
                        Layout.preferredWidth: 12
                    }
                    Label {
                        text: section.modelData.name
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "sectionCount"
                        text: section.modelData.count
                        font.pixelSize: TextStyles.caption
                        color: palette.placeholderText
                    }
                }
            }
            Label {
                objectName: "noButtons"
                visible: !section.modelData.collapsed && section.modelData.actions.length === 0
                text: "Hier keine Knöpfe."
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
            }
            Repeater {
                model: section.modelData.collapsed ? [] : section.modelData.actions
                delegate: ActionButton {}
                onItemAdded: (index, item) => item.runRequested.connect(section.runRequested)
            }
        }
    }

    // One button: symbol, name and caption (or what it still lacks), and its shortcut.
    component ActionButton: Button {
        id: button
        required property var modelData
        objectName: "action-" + modelData.alias
        enabled: modelData.enabled
        Layout.fillWidth: true
        topPadding: 4
        bottomPadding: 4
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: modelData.tooltip
        Accessible.name: modelData.alias
        signal runRequested(string id)
        onClicked: runRequested(modelData.id)

        contentItem: RowLayout {
            spacing: 8
            SymbolIcon {
                symbol: button.modelData.symbol
                size: 16
                Layout.preferredWidth: 18
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label {
                    text: button.modelData.alias
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "caption"
                    text: button.modelData.missing !== "" ? button.modelData.missing : button.modelData.caption
                    font.pixelSize: TextStyles.caption - 1
                    color: button.modelData.missing !== "" ? SystemColors.orange : palette.placeholderText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Label {
                objectName: "shortcut"
                visible: button.modelData.number > 0
                text: button.modelData.shortcut
                font.pixelSize: TextStyles.caption - 1
                color: palette.placeholderText
            }
        }
    }
}
