import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// A text on one line that the user can select with the mouse and copy with Strg+C, like the
// caller's name and number. Too long for its width, it first shrinks down to
// `minimumPixelSize` and is then cut at the edge.
TextEdit {
    id: text

    property int pixelSize: TextStyles.body
    property int minimumPixelSize: pixelSize
    // The width the text is fitted to; inside a layout give the width the layout will give, so
    // the size does not change while the layout places it.
    property real room: width
    // Whether the text fits without being cut.
    readonly property bool fits: contentWidth <= room + 1

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.NoWrap
    clip: true
    color: palette.windowText
    selectionColor: palette.highlight
    selectedTextColor: palette.highlightedText
    font.pixelSize: Math.max(minimumPixelSize,
                             Math.min(pixelSize, Math.floor(pixelSize * room / Math.max(1, fullWidth.advanceWidth))))
    // A centred text that does not fit starts at the leading edge, so its beginning shows.
    horizontalAlignment: fits ? TextEdit.AlignHCenter : TextEdit.AlignLeft

    TextMetrics {
        id: fullWidth
        text: text.text
        font.family: text.font.family
        font.weight: text.font.weight
        font.pixelSize: text.pixelSize
    }
}
