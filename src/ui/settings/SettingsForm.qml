import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrolling body of a settings page: its sections one below the other in a column of a
// readable width, centred in the page, with room above and below.
ScrollView {
    id: form

    default property alias sections: column.data
    readonly property int maximumWidth: 680
    readonly property int margin: 20

    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 2 * margin
    clip: true

    ColumnLayout {
        id: column
        x: Math.max(form.margin, (form.availableWidth - width) / 2)
        y: form.margin
        width: Math.min(form.maximumWidth, form.availableWidth - 2 * form.margin)
        spacing: 22
    }
}
