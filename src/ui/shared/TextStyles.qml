pragma Singleton
import QtQuick

// The text sizes of the views, in pixels: body text and the smaller and larger styles the
// views name (caption for footers and details, title sizes for headings and call buttons).
QtObject {
    readonly property int body: 13
    readonly property int caption: 11
    readonly property int caption2: 10
    readonly property int callout: 12
    readonly property int title3: 15
    readonly property int title2: 17
    readonly property int title: 22
}
