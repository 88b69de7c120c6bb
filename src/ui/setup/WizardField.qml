import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// A labelled text field of the credentials step: the label in bold above a field that edits
// the account's setting as it is typed, with the same checks as the settings page (a text
// the account would refuse is shown with its refusal and not written).
ColumnLayout {
    id: field

    // The field's name for tests: its text field is "<name>Input".
    property string name
    property string label
    property string stored
    property string prompt
    // The name of FormInput's check ("registrar", "username", "authName").
    property string checkedAs
    readonly property alias input: checkedField.field
    signal edited(string value)

    spacing: 4
    Layout.fillWidth: true

    Label {
        text: field.label
        textFormat: Text.PlainText
        font.pixelSize: TextStyles.callout
        font.bold: true
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    CheckedField {
        id: checkedField
        objectName: field.name
        label: field.label
        stored: field.stored
        placeholderText: field.prompt
        checkedAs: field.checkedAs
        field.inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        Layout.fillWidth: true
        onEdited: (value) => field.edited(value)
    }
}
