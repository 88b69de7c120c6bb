import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Call

// Where a main window shows the call: it asks CallWindowController for the call window when a
// call begins or ends, when the setting "separateCallWindow" changes and when the main window
// first shows (so a second main window raises the existing window), and it shows the call as
// a sheet over the main window while the setting is off. Dismissing the sheet with Escape
// hangs up (the view's keys: not while a text field has the focus or a popup is open); a
// click beside it does nothing.
Item {
    id: host

    // The controller shows an incoming call a moment after it arrives: a caller who hung up
    // before then costs no window.
    readonly property bool active: Phone.call.shown
    readonly property bool separate: CallWindowController.separateWindow
    readonly property bool sheetShown: active && !separate

    function updateCallWindow() {
        CallWindowController.update(host.active, host.separate)
    }

    onSheetShownChanged: sheetShown ? sheet.open() : sheet.close()
    onActiveChanged: updateCallWindow()
    onSeparateChanged: updateCallWindow()
    Connections {
        target: host.Window.window
        function onVisibleChanged() {
            if (host.Window.window.visible)
                host.updateCallWindow()
        }
    }
    Component.onCompleted: {
        if (sheetShown)
            sheet.open()
        if (Window.window && Window.window.visible)
            updateCallWindow()
    }

    Sheet {
        id: sheet
        objectName: "callSheet"
        closesOnEscape: false
        contentItem: Loader {
            active: host.sheetShown
            sourceComponent: ActiveCallView {
                objectName: "sheetCallView"
                dismissible: true
            }
        }
    }
}
