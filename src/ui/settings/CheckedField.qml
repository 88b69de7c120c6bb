import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// A text field of a setting that its owner may refuse: `stored` is the setting, `checkedAs` the
// name of the field for FormInput.problem, which gives the owner's refusal of a text ("port",
// "registrar" …). It is asked with the text of each edit, since a binding on the text has not
// caught up yet when the edit is announced. A text without a problem is
// handed on with `edited` as it is typed (or, with `writeWhenDone`, when the field is left or
// Return is pressed); one with a problem is shown with its refusal below the field and never
// written. Leaving the field with such a text shows the stored setting again and keeps the
// refusal in view until the next edit.
ColumnLayout {
    id: checked

    property string stored
    property string checkedAs
    // The field's name for screen readers and other assistive tools: its row's label.
    property string label
    property bool writeWhenDone: false
    readonly property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias field: input
    // The refusal in view: set by an edit, kept when the field goes back to the stored text.
    property string shownProblem
    signal edited(string value)

    spacing: 4

    function finish() {
        if (shownProblem !== "") {
            input.text = Qt.binding(() => checked.stored)
        } else if (writeWhenDone && input.text !== stored) {
            edited(input.text)
            input.text = Qt.binding(() => checked.stored)
        }
    }

    TextField {
        id: input
        objectName: checked.objectName !== "" ? checked.objectName + "Input" : ""
        text: checked.stored
        Accessible.name: checked.label
        Layout.fillWidth: true
        onTextEdited: {
            checked.shownProblem = FormInput.problem(checked.checkedAs, text)
            if (checked.shownProblem === "" && !checked.writeWhenDone)
                checked.edited(text)
        }
        onEditingFinished: checked.finish()
    }
    Label {
        objectName: checked.objectName !== "" ? checked.objectName + "Problem" : ""
        visible: checked.shownProblem !== ""
        text: checked.shownProblem
        color: SystemColors.red
        font.pixelSize: TextStyles.caption
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
