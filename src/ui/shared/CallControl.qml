import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// The themed call button (answer, hang up, mute, hold, keypad …), drawn in the theme's button
// design, or in `designOverride` (the design page's previews; -1 for none). Its colour comes
// from its kind: the accent colour, orange for a switched-on control, the theme's answer and
// hang-up colours for the prominent ones. Every design but classic shows the title as a
// tooltip; minimal shows only the symbol and gives the title to accessibility.
AbstractButton {
    id: control

    property string title
    property string systemImage
    property int kind: CallControlKind.Value.normal
    property int designOverride: -1

    readonly property int design: designOverride >= 0 ? designOverride : Theme.buttonDesign
    readonly property bool prominent: kind === CallControlKind.Value.answer || kind === CallControlKind.Value.hangUp
    readonly property bool active: kind === CallControlKind.Value.active
    readonly property color color: {
        switch (kind) {
        case CallControlKind.Value.answer: return Theme.answerColor
        case CallControlKind.Value.hangUp: return Theme.hangUpColor
        case CallControlKind.Value.active: return SystemColors.orange
        }
        return Theme.accentColor
    }
    readonly property bool classic: design === ButtonDesign.Value.classic
    // Every design but classic shows its title as a tooltip.
    readonly property string tooltip: classic ? "" : title

    text: title
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: {
        switch (design) {
        case ButtonDesign.Value.tiles: return 56
        case ButtonDesign.Value.large: return 74
        case ButtonDesign.Value.minimal: return 44
        }
        return Math.max(implicitBackgroundHeight + topInset + bottomInset,
                        implicitContentHeight + topPadding + bottomPadding)
    }
    padding: design === ButtonDesign.Value.minimal || design === ButtonDesign.Value.circles ? 0 : 6
    leftPadding: design === ButtonDesign.Value.capsules || design === ButtonDesign.Value.outline ? 10 : padding
    rightPadding: leftPadding
    topPadding: design === ButtonDesign.Value.capsules || design === ButtonDesign.Value.outline ? 8 : padding
    bottomPadding: topPadding

    // Pressed, every designed button dims and shrinks a little; classic darkens its fill.
    opacity: !classic && pressed ? 0.65 : (enabled ? 1 : 0.5)
    scale: !classic && pressed ? 0.97 : 1

    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 600
    Accessible.role: Accessible.Button
    Accessible.name: title

    contentItem: CallControlContent {
        design: control.design
        title: control.title
        systemImage: control.systemImage
        color: control.color
        prominent: control.prominent
        active: control.active
    }

    background: DesignedButtonStyle {
        design: control.design
        color: control.color
        prominent: control.prominent
        active: control.active
        pressed: control.pressed
        focused: control.visualFocus
    }
}
