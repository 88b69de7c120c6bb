import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Settings

// A time of day as "hh:mm" for the business hours. `minutes` is the stored time (0 … 1439);
// a typed time is handed on with `edited` when the field is left or Return is pressed, the
// arrow keys step the hour (cursor in the hours) or the minute. What is no time of day
// ("25:00", "12:60") is marked red on the field itself and handed on never; Escape shows
// the stored time again.
TextField {
    id: field

    property int minutes: 0
    property bool refused: false
    signal edited(int minutes)

    function show() {
        text = ScheduleFields.formatTime(minutes)
        refused = false
    }
    function commit() {
        const typed = ScheduleFields.parseTime(text)
        if (typed < 0) {
            refused = true
            return
        }
        if (typed !== minutes)
            edited(typed)
        show()
    }
    function stepBy(delta) {
        const at = cursorPosition
        const typed = ScheduleFields.parseTime(text)
        edited(ScheduleFields.stepTime(typed < 0 ? minutes : typed, at <= 2, delta))
        show()
        cursorPosition = at
    }

    implicitWidth: 76
    horizontalAlignment: TextInput.AlignHCenter
    maximumLength: 5
    inputMethodHints: Qt.ImhPreferNumbers
    onMinutesChanged: show()
    Component.onCompleted: show()
    onTextEdited: refused = false
    onEditingFinished: commit()
    Keys.onUpPressed: stepBy(1)
    Keys.onDownPressed: stepBy(-1)
    Keys.onEscapePressed: show()

    ToolTip.visible: refused && (hovered || activeFocus)
    ToolTip.text: "Keine gültige Uhrzeit – bitte als hh:mm eingeben, z. B. 08:30."

    Rectangle {
        objectName: "refusedMark"
        visible: field.refused
        anchors.fill: parent
        color: "transparent"
        radius: 3
        border.color: SystemColors.red
        border.width: 2
    }
}
