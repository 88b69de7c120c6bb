import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// One announcement rule, edited in place: the switch with the rule's tile, title and
// subtitle; while the rule is on, the greeting to play ("Bitte wählen …" for none), what
// follows it among `allowedActions` (raw values: "record", "hangUp", "ringThrough"), the
// owner's extra controls (its children) and the warning when no greeting that exists is
// chosen. A rule holding an action not offered here takes the first offered one when the
// block appears. Every change goes straight into the rule, which the store saves.
ColumnLayout {
    id: editor

    property string icon
    property color color
    property string title
    property string subtitle
    required property AnnouncementRuleObject rule
    property var allowedActions: []
    // The page's logic: the greeting list, the pickers' entries, the action labels.
    required property AnnouncementPage logic
    default property alias extra: extraColumn.data

    readonly property bool missingGreeting: logic.revision >= 0 && logic.missingGreeting(rule.greetingID)

    spacing: 10
    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4

    Component.onCompleted: {
        const corrected = logic.correctedAction(rule.action, allowedActions)
        if (corrected !== "")
            rule.action = corrected
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Rectangle {
                implicitWidth: 26
                implicitHeight: 26
                radius: 6
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.lighter(editor.color, 1.2) }
                    GradientStop { position: 1; color: editor.color }
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: editor.icon
                    size: 15
                    color: "white"
                }
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true

                Label {
                    text: editor.title
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    text: editor.subtitle
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            // A click on the label flips the switch too.
            TapHandler {
                onTapped: editor.rule.enabled = !editor.rule.enabled
            }
        }
        OnOffSwitch {
            objectName: "enabledSwitch"
            checked: editor.rule.enabled
            Accessible.name: editor.title
            onToggled: {
                const on = checked
                // The rule decides what the switch shows.
                checked = Qt.binding(() => editor.rule.enabled)
                editor.rule.enabled = on
            }
        }
    }

    ColumnLayout {
        objectName: "details"
        visible: editor.rule.enabled
        spacing: 8
        Layout.fillWidth: true
        Layout.leftMargin: 36

        FormRow {
            label: "Ansage"
            labelWidth: 120

            ComboBox {
                id: greetingPicker
                objectName: "greetingPicker"
                Layout.maximumWidth: 320
                model: editor.logic.revision >= 0 ? editor.logic.choices("Bitte wählen …") : []
                // -1 (no selection) for a greeting that is gone.
                currentIndex: editor.logic.revision >= 0 ? editor.logic.choiceIndex(editor.rule.greetingID) : -1
                Accessible.name: "Ansage"
                onActivated: (index) => {
                    editor.rule.greetingID = editor.logic.choiceId(index)
                    greetingPicker.currentIndex = Qt.binding(() => editor.logic.revision >= 0
                                              ? editor.logic.choiceIndex(editor.rule.greetingID) : -1)
                }
            }
        }
        FormRow {
            label: "Danach"
            labelWidth: 120

            ComboBox {
                id: actionPicker
                objectName: "actionPicker"
                Layout.maximumWidth: 320
                model: editor.allowedActions.map((action) => editor.logic.actionLabel(action))
                currentIndex: editor.allowedActions.indexOf(editor.rule.action)
                Accessible.name: "Danach"
                onActivated: (index) => {
                    editor.rule.action = editor.allowedActions[index]
                    actionPicker.currentIndex = Qt.binding(() => editor.allowedActions.indexOf(editor.rule.action))
                }
            }
        }
        ColumnLayout {
            id: extraColumn
            spacing: 8
            Layout.fillWidth: true
        }
        SymbolLabel {
            objectName: "missingGreeting"
            visible: editor.missingGreeting
            symbol: "exclamationmark.triangle.fill"
            text: "Bitte eine Ansage auswählen – sonst klingelt es ganz normal."
            color: SystemColors.orange
            pixelSize: TextStyles.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
