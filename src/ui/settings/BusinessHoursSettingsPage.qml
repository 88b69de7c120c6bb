import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Geschäftszeiten & Urlaub": the weekly hours with the public holidays and the
// greeting outside them, and the vacation with its optional date range and its own greeting;
// for each whether it is in force now. A day whose closing time lies before its opening time
// runs past midnight. The store keeps every change at once; hidden rows keep their values.
SettingsForm {
    id: page

    readonly property var hours: now.hours
    readonly property var vacation: now.vacation
    // The actions after the greeting: the business hours offer the first two.
    readonly property var actions: ["record", "hangUp", "ringThrough"]
    readonly property var actionLabels: ["Ansage, dann Nachricht aufnehmen", "Nur Ansage, dann auflegen",
        "Ansage, dann zu mir durchstellen"]

    objectName: "businessHoursSettings"

    GreetingChoices {
        id: choices
        store: Store
    }
    ScheduleNow {
        id: now
        objectName: "scheduleNow"
        store: Store
    }
    onVisibleChanged: if (visible) now.refresh()

    FormSection {
        objectName: "modeNotice"
        visible: Phone.mode !== CallMode.Value.sip
        Layout.fillWidth: true

        SymbolLabel {
            symbol: "exclamationmark.triangle.fill"
            text: "Geschäftszeiten und Urlaub wirken nur im Modus „FRITZ!Box (direkt am Computer)“."
            color: SystemColors.orange
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    FormSection {
        objectName: "greetingNotice"
        visible: choices.ids.length <= 1
        Layout.fillWidth: true

        SymbolLabel {
            symbol: "info.circle"
            text: "Lege zuerst unter „Ansagen, Wartemusik & Anrufbeantworter“ eine Ansage an."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    FormSection {
        objectName: "hoursSection"
        header: "Geschäftszeiten"
        footer: now.holidayFooter
        Layout.fillWidth: true

        SwitchRow {
            objectName: "hoursEnabled"
            text: "Geschäftszeiten verwenden"
            checked: page.hours.enabled
            onToggled: (on) => page.hours.enabled = on
        }
        StatusRow {
            objectName: "hoursNow"
            visible: page.hours.enabled
            value: now.open ? "geöffnet – Anrufe klingeln" : "geschlossen – Ansage läuft"
            valueColor: now.open ? SystemColors.green : SystemColors.orange
        }
        Repeater {
            model: page.hours.enabled ? page.hours.days : []

            DayRow {}
        }
        SwitchRow {
            objectName: "closedOnHolidays"
            visible: page.hours.enabled
            text: "An bundesweiten Feiertagen geschlossen"
            checked: page.hours.closedOnHolidays
            onToggled: (on) => page.hours.closedOnHolidays = on
        }
        FormRow {
            visible: page.hours.enabled
            label: "Ansage außerhalb"
            ComboBox {
                objectName: "closedGreeting"
                Layout.maximumWidth: 340
                model: choices.names
                currentIndex: choices.ids.indexOf(page.hours.closedRule.greetingID)
                Accessible.name: "Ansage außerhalb"
                onActivated: (index) => page.hours.closedRule.greetingID = choices.ids[index]
            }
        }
        FormRow {
            visible: page.hours.enabled
            label: "Danach"
            ComboBox {
                objectName: "closedAction"
                Layout.maximumWidth: 340
                model: page.actionLabels.slice(0, 2)
                currentIndex: page.actions.slice(0, 2).indexOf(page.hours.closedRule.action)
                Accessible.name: "Danach"
                onActivated: (index) => page.hours.closedRule.action = page.actions[index]
            }
        }
        SymbolLabel {
            objectName: "noGreetingWarning"
            visible: page.hours.enabled && !page.hours.closedRule.hasGreeting
            symbol: "exclamationmark.triangle.fill"
            text: "Ohne Ansage klingelt es auch außerhalb der Geschäftszeiten normal."
            pixelSize: TextStyles.caption
            color: SystemColors.orange
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    FormSection {
        objectName: "vacationSection"
        header: "Urlaub"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Reihenfolge: Urlaub geht vor Geschäftszeiten, Geschäftszeiten gehen vor „Sofort bei jedem Anruf“."
            details: summary + " VIP-Kontakte klingeln immer durch. Regionale Feiertage (z. B. Fronleichnam) und "
                + "Brückentage kannst du mit dem Urlaubsmodus und einem Zeitraum abdecken."
        }

        SwitchRow {
            objectName: "vacationEnabled"
            text: "Urlaubsmodus / Betriebsferien"
            checked: page.vacation.enabled
            onToggled: (on) => page.vacation.enabled = on
        }
        SwitchRow {
            objectName: "useDates"
            visible: page.vacation.enabled
            text: "Nur in einem Zeitraum"
            checked: page.vacation.useDates
            onToggled: (on) => page.vacation.useDates = on
        }
        FormRow {
            visible: page.vacation.enabled && page.vacation.useDates
            label: "Von"
            DateField {
                objectName: "vacationFrom"
                label: "Von"
                date: page.vacation.from
                Layout.maximumWidth: 180
                onEdited: (day) => page.vacation.from = day
            }
        }
        FormRow {
            visible: page.vacation.enabled && page.vacation.useDates
            label: "Bis einschließlich"
            DateField {
                objectName: "vacationTo"
                label: "Bis einschließlich"
                date: page.vacation.to
                Layout.maximumWidth: 180
                onEdited: (day) => page.vacation.to = day
            }
        }
        StatusRow {
            objectName: "vacationNow"
            visible: page.vacation.enabled
            value: now.vacationActive ? "aktiv" : "nicht aktiv"
            valueColor: now.vacationActive ? SystemColors.orange : palette.placeholderText
        }
        FormRow {
            visible: page.vacation.enabled
            label: "Ansage"
            ComboBox {
                objectName: "vacationGreeting"
                Layout.maximumWidth: 340
                model: choices.names
                currentIndex: choices.ids.indexOf(page.vacation.rule.greetingID)
                Accessible.name: "Ansage"
                onActivated: (index) => page.vacation.rule.greetingID = choices.ids[index]
            }
        }
        FormRow {
            visible: page.vacation.enabled
            label: "Danach"
            ComboBox {
                objectName: "vacationAction"
                Layout.maximumWidth: 340
                model: page.actionLabels
                currentIndex: page.actions.indexOf(page.vacation.rule.action)
                Accessible.name: "Danach"
                onActivated: (index) => page.vacation.rule.action = page.actions[index]
            }
        }
    }

    // "Jetzt" and whether the rule is in force at this moment.
    component StatusRow: RowLayout {
        id: status

        property string value
        property color valueColor

        spacing: 12
        Layout.fillWidth: true

        Label {
            text: "Jetzt"
            Layout.fillWidth: true
        }
        Label {
            objectName: "value"
            text: status.value
            color: status.valueColor
        }
    }

    // One weekday: its switch, and while open the opening and the closing time.
    component DayRow: RowLayout {
        id: day

        required property var modelData
        readonly property var schedule: modelData

        objectName: "day-" + schedule.index
        spacing: 10
        Layout.fillWidth: true

        // Narrow, the weekday's name gives way first and the times down to their digits, so
        // the row stays inside its section.
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.preferredWidth: 150
            Layout.maximumWidth: 150
            Layout.minimumWidth: 96

            OnOffSwitch {
                objectName: "openSwitch"
                checked: day.schedule.open
                Accessible.name: ScheduleFields.weekdayNames[day.schedule.index]
                onToggled: {
                    const on = checked
                    checked = Qt.binding(() => day.schedule.open)
                    day.schedule.open = on
                }
            }
            Label {
                text: ScheduleFields.weekdayNames[day.schedule.index]
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        TimeField {
            objectName: "from"
            visible: day.schedule.open
            Layout.fillWidth: true
            Layout.minimumWidth: 58
            Layout.maximumWidth: implicitWidth
            minutes: day.schedule.from
            Accessible.name: ScheduleFields.weekdayNames[day.schedule.index] + " von"
            onEdited: (minutes) => day.schedule.from = minutes
        }
        Label {
            visible: day.schedule.open
            text: "–"
        }
        TimeField {
            objectName: "to"
            visible: day.schedule.open
            Layout.fillWidth: true
            Layout.minimumWidth: 58
            Layout.maximumWidth: implicitWidth
            minutes: day.schedule.to
            Accessible.name: ScheduleFields.weekdayNames[day.schedule.index] + " bis"
            onEdited: (minutes) => day.schedule.to = minutes
        }
        Label {
            objectName: "closed"
            visible: !day.schedule.open
            text: "geschlossen"
            color: palette.placeholderText
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
