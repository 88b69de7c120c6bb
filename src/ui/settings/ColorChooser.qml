import QtQuick
import QtQuick.Dialogs
import ReziziRiza.Shared

// The colour dialog of the design page, without opacity, shared by its three colour
// settings: openFor(field, colour, title) shows it with that colour; "OK" stores the choice
// into the field of Theme as #RRGGBB text.
ColorDialog {
    id: dialog

    property string field

    function openFor(themeField, current, heading) {
        field = themeField
        title = heading
        selectedColor = current
        open()
    }

    onAccepted: Theme.setColorFromPicker(field, selectedColor)
}
