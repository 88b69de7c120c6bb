import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// One ready-made greeting: its play/stop button (off when its file is not installed), the
// title and purpose with the use of the greeting taken from it, the button that uses it at
// once, and "Übernehmen" or the check mark once a greeting of its title is in the library.
// In a narrow window the buttons stand below the texts, so that the title stays readable.
TextsAndControlsRow {
    id: row

    // The page's logic; set by the section as the row is made.
    property AnnouncementPage logic
    property string templateId
    property string title
    property string purpose
    property bool welcome
    property url file
    readonly property string greetingId: row.logic && row.logic.revision >= 0 ? row.logic.templateGreetingId(templateId) : ""
    readonly property bool added: greetingId !== ""
    readonly property bool playing: row.logic !== null && String(file) !== "" && String(row.logic.playingUrl) === String(file)
    readonly property bool taking: row.logic !== null && row.logic.templateImporting === templateId

    leading: PlayButton {
        objectName: "playButton"
        enabled: String(row.file) !== ""
        playing: row.playing
        subject: row.title
        onClicked: if (row.logic) row.logic.toggle(row.file)
    }
    texts: ColumnLayout {
        spacing: 2

        Label {
            text: row.title
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            objectName: "detail"
            text: row.purpose + (row.added && row.logic && row.logic.revision >= 0 ? row.logic.usage(row.greetingId) : "")
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    Button {
        objectName: "useButton"
        text: row.welcome ? "Bei jedem Anruf" : "Als Wartemusik"
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: row.welcome ? "Sofort bei jedem Anruf abspielen, danach zu dir durchstellen"
                                  : "Abspielen, wenn du hältst oder verbindest"
        onClicked: row.welcome ? row.logic.useWelcome(row.templateId) : row.logic.useWait(row.templateId)
    }
    BusyIndicator {
        objectName: "taking"
        visible: row.taking && !row.added
        running: visible
        implicitWidth: 22
        implicitHeight: 22
    }
    SymbolIcon {
        objectName: "addedMark"
        visible: row.added
        symbol: "checkmark.circle.fill"
        size: TextStyles.title2 + 2
        color: SystemColors.green
        ToolTip.visible: addedHover.hovered
        ToolTip.text: "Schon unter „Deine Ansagen“"
        ToolTip.delay: 600
        HoverHandler { id: addedHover }
    }
    Button {
        objectName: "addButton"
        visible: !row.added && !row.taking
        text: "Übernehmen"
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Zu „Deine Ansagen“ hinzufügen"
        onClicked: row.logic.addTemplate(row.templateId)
    }
}
