import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One section of a settings form: a header, the rows given as children inside a frame, and an
// optional footer text (or any footer item, such as an InfoFooter, through footerItem).
ColumnLayout {
    id: section

    property string header
    property string footer
    default property alias rows: rowColumn.data
    // Laid out straight in the section's column, filling its width: an item that wraps
    // (InfoFooter) then tells its height to the layout like a label does.
    property Item footerItem

    spacing: 6

    Label {
        visible: section.header !== ""
        text: section.header
        font.bold: true
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Frame {
        objectName: "sectionFrame"
        padding: 10
        Layout.fillWidth: true

        ColumnLayout {
            id: rowColumn
            width: parent.width
            spacing: 10
        }
    }
    Label {
        visible: section.footer !== ""
        text: section.footer
        font.pixelSize: TextStyles.caption
        color: palette.placeholderText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    onFooterItemChanged: {
        if (!footerItem)
            return
        footerItem.parent = section
        footerItem.Layout.fillWidth = true
    }
}
