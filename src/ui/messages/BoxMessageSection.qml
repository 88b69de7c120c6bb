import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// The router's section on the messages page while the search keeps none of its messages:
// the header and one line in place of the rows — "Wird geladen …" while the router is read,
// else the last error, else that there are no messages. With messages, the header is the
// section header of the first router row.
Column {
    id: section

    BoxSectionHeader {
        width: section.width
    }
    Label {
        objectName: "boxEmptyLine"
        x: 16
        width: section.width - 32
        wrapMode: Text.Wrap
        color: section.palette.placeholderText
        text: FritzBox.isSyncing ? "Wird geladen …"
            : FritzBox.hasLastError ? FritzBox.lastError
            : "Keine Nachrichten auf dem FRITZ!Box-Anrufbeantworter."
    }
}
