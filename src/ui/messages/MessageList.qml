import QtQuick
import ReziziRiza.Messages

// The messages page's list: one view over both sections (MessageRows), so that only the rows
// in sight are made. Rows, section headers and the footer reach the page through it (a
// delegate cannot reach the page by its id) and tell it what they ask for.
ListView {
    property MessagesPage page
    property bool showBox
    property bool callIdle
    // The router messages the search keeps (0 while the router's section is hidden).
    property int boxCount

    // x and y in `item`; `row` holds what the row showed.
    signal voiceMenuRequested(Item item, real x, real y, var row)
    signal boxMenuRequested(Item item, real x, real y, var row)
}
