import QtQuick
import QtQuick.Controls

// The page of a section whose own page is not built yet: empty; its title shows in the
// toolbar. It takes what the shell hands to a page that searches.
Page {
    id: page

    property string search

    background: null
}
