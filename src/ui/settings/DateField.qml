import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// A calendar day for the vacation: the date as "dd.MM.yyyy" to type (also "d.M." for this
// year) and a button that opens a month to pick a day from. `date` is the stored moment, of
// which only the local calendar day counts; a day typed or picked is handed on with `edited`
// as the start of that day. A day the calendar does not have ("31.02.") is marked red on the
// field and handed on never.
RowLayout {
    id: field

    property date date
    property string label
    readonly property alias input: dateInput
    readonly property bool refused: dateInput.refused
    signal edited(date day)

    spacing: 4

    function show() {
        dateInput.text = ScheduleFields.formatDay(field.date)
        dateInput.refused = false
    }
    onDateChanged: show()
    Component.onCompleted: show()

    TextField {
        id: dateInput

        property bool refused: false

        objectName: "dateInput"
        implicitWidth: 110
        Layout.fillWidth: true
        horizontalAlignment: TextInput.AlignHCenter
        maximumLength: 10
        inputMethodHints: Qt.ImhPreferNumbers
        Accessible.name: field.label
        onTextEdited: refused = false
        onEditingFinished: {
            const day = ScheduleFields.dayOf(text)
            if (day === undefined) {
                refused = true
                return
            }
            if (ScheduleFields.formatDay(day) !== ScheduleFields.formatDay(field.date))
                field.edited(day)
            field.show()
        }
        Keys.onEscapePressed: field.show()

        ToolTip.visible: refused && (hovered || activeFocus)
        ToolTip.text: "Kein gültiges Datum – bitte als TT.MM.JJJJ eingeben, z. B. 24.12.2026."

        Rectangle {
            objectName: "refusedMark"
            visible: dateInput.refused
            anchors.fill: parent
            color: "transparent"
            radius: 3
            border.color: SystemColors.red
            border.width: 2
        }
    }
    ToolButton {
        objectName: "calendarButton"
        flat: true
        contentItem: SymbolIcon {
            symbol: "calendar"
            size: TextStyles.body + 2
            color: palette.buttonText
        }
        Accessible.name: field.label + " im Kalender wählen"
        ToolTip.visible: hovered
        ToolTip.text: "Im Kalender wählen"
        ToolTip.delay: 600
        onClicked: {
            grid.year = ScheduleFields.yearOf(field.date)
            grid.month = ScheduleFields.monthOf(field.date)
            calendar.open()
        }

        Popup {
            id: calendar
            objectName: "calendarPopup"
            y: parent.height + 4
            padding: 10
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

            ColumnLayout {
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    ToolButton {
                        objectName: "previousMonth"
                        text: "‹"
                        Accessible.name: "Vorheriger Monat"
                        onClicked: {
                            if (grid.month === Calendar.January) {
                                grid.month = Calendar.December
                                grid.year -= 1
                            } else {
                                grid.month -= 1
                            }
                        }
                    }
                    Label {
                        objectName: "monthTitle"
                        text: grid.title
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    ToolButton {
                        objectName: "nextMonth"
                        text: "›"
                        Accessible.name: "Nächster Monat"
                        onClicked: {
                            if (grid.month === Calendar.December) {
                                grid.month = Calendar.January
                                grid.year += 1
                            } else {
                                grid.month += 1
                            }
                        }
                    }
                }
                DayOfWeekRow {
                    Layout.fillWidth: true
                }
                MonthGrid {
                    id: grid
                    objectName: "monthGrid"
                    Layout.fillWidth: true
                    // The day comes as the grid's date, which turns back into the same calendar
                    // day on the way to C++.
                    onClicked: (day) => {
                        field.edited(ScheduleFields.startOfDate(day))
                        calendar.close()
                    }
                }
            }
        }
    }
}
