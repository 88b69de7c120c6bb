import QtQuick
import ReziziRiza.Messages

// The messages page's list: the voice messages as rows, the router's section as its footer.
// Rows and the footer reach the page through it (a delegate cannot reach the page by its id)
// and tell it what they ask for.
ListView {
    property MessagesPage page
    property bool showBox
    property bool callIdle

    // x and y in `item`; `row` holds what the row showed.
    signal voiceMenuRequested(Item item, real x, real y, var row)
    signal boxMenuRequested(Item item, real x, real y, var row)
}
