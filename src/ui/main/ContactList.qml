import QtQuick

// The contacts page's list: its rows tell the page through it what they ask for (a delegate
// cannot reach the page by its id).
ListView {
    signal editRequested(string contactId)
    // x and y in `item`; `row` holds what the row showed.
    signal menuRequested(Item item, real x, real y, var row)
}
