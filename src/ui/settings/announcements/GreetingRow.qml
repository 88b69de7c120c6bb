import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// One greeting of the library: its play/stop button, its name and detail line
// ("Aufgenommen · 0:12 · aktiv: sofort"), and the button of its menu, which the section
// opens (`menuRequested`).
RowLayout {
    id: row

    // The page's logic; set by the section as the row is made.
    property AnnouncementPage logic
    property string greetingId
    property string title
    property url file
    readonly property bool playing: logic !== null && String(file) !== "" && String(logic.playingUrl) === String(file)
    signal menuRequested(Item button)

    spacing: 10

    PlayButton {
        objectName: "playButton"
        playing: row.playing
        subject: row.title
        onClicked: if (row.logic) row.logic.toggle(row.file)
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true

        Label {
            objectName: "name"
            text: row.title
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            objectName: "detail"
            text: row.logic && row.logic.revision >= 0 ? row.logic.detailLine(row.greetingId) : ""
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
    ToolButton {
        id: menuButton
        objectName: "menuButton"
        flat: true
        padding: 2
        Accessible.name: "Aktionen für " + row.title
        contentItem: SymbolIcon {
            symbol: "ellipsis.circle"
            size: TextStyles.title3 + 3
            color: palette.placeholderText
        }
        onClicked: row.menuRequested(menuButton)
    }
}
