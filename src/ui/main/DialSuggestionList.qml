import QtQuick

// The contacts the dial pad suggests; a row says it was chosen through the list (a delegate
// cannot reach the page by its id).
ListView {
    signal chosen(int row)
}
