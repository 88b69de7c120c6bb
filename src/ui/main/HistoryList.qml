import QtQuick

// A list of the history page; its rows hand their requests to the page through its signals,
// since a delegate cannot reach the page itself.
ListView {
    signal editRequested(string callId)
    signal menuRequested(Item item, real x, real y, var row)
}
