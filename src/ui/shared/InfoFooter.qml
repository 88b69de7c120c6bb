import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// The footer of a settings section: a short grey caption (`summary`; the design calls it
// "short", a word JavaScript keeps for itself) and, right after it, an info button whose
// bubble opens below it with the longer explanation (`details`).
Item {
    id: footer

    property string summary
    property string details
    property bool showDetails: false
    readonly property int spacing: 6

    implicitWidth: Math.ceil(natural.advanceWidth) + spacing + infoButton.implicitWidth
    implicitHeight: Math.max(summaryLabel.implicitHeight, infoButton.implicitHeight)

    TextMetrics {
        id: natural
        text: footer.summary
        font: summaryLabel.font
    }
    Label {
        id: summaryLabel
        // As wide as the text, wrapping only when the footer is narrower, so that the button
        // follows the text.
        width: Math.min(Math.ceil(natural.advanceWidth) + 1, Math.max(0, footer.width - footer.spacing - infoButton.width))
        text: footer.summary
        font.pixelSize: TextStyles.caption
        color: palette.placeholderText
        wrapMode: Text.Wrap
    }
    ToolButton {
        id: infoButton
        objectName: "infoButton"
        x: summaryLabel.width + footer.spacing
        y: Math.min(0, (summaryLabel.font.pixelSize * 1.3 - height) / 2)
        flat: true
        padding: 2
        contentItem: SymbolIcon {
            symbol: "info.circle"
            size: TextStyles.caption + 3
            color: palette.placeholderText
        }
        ToolTip.visible: hovered
        ToolTip.text: "Mehr dazu"
        ToolTip.delay: 600
        Accessible.name: "Mehr dazu"
        onClicked: footer.showDetails = !footer.showDetails

        Popup {
            objectName: "detailsPopup"
            y: infoButton.height + 4
            width: 360 + 2 * padding
            padding: 14
            focus: true
            visible: footer.showDetails
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            onClosed: footer.showDetails = false

            contentItem: Label {
                text: footer.details
                font.pixelSize: TextStyles.callout
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
