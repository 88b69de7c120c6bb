import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The sheet in which the user writes a note for one history row and says whether the caller
// still has to be called back (CallNoteDraft does the saving). Nothing is stored until
// "Speichern"; "Abbrechen" and Escape close it without saving. Return saves, except in the
// note itself, where Return starts a new line and Ctrl+Return saves.
Sheet {
    id: editor

    objectName: "callNoteEditor"

    signal done()

    function openFor(callId) {
        if (!draft.start(callId))
            return
        open()
        memoArea.forceActiveFocus()
    }

    function save() {
        draft.save()
        close()
    }

    width: Math.min(440, parent ? parent.width - 24 : 440)
    implicitHeight: content.implicitHeight
    onOpened: memoArea.forceActiveFocus()
    onClosed: done()

    CallNoteDraft {
        id: draft
        // The row left the history (deleted, or the history emptied): nothing is left to edit.
        onRowGoneChanged: if (rowGone) editor.close()
    }

    FocusScope {
        id: content
        anchors.fill: parent
        implicitHeight: column.implicitHeight + 48

        Keys.onReturnPressed: editor.save()
        Keys.onEnterPressed: editor.save()

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 14

            Label {
                objectName: "noteTitle"
                text: "Notiz zum Anruf"
                font.pixelSize: TextStyles.title2
                font.bold: true
            }
            Label {
                objectName: "noteSubtitle"
                text: draft.subtitle
                textFormat: Text.PlainText
                color: palette.placeholderText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ScrollView {
                id: memoScroller
                clip: true
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(100, Math.min(memoArea.implicitHeight, 220))
                background: Rectangle {
                    color: memoScroller.palette.base
                    radius: 6
                    border.width: 1
                    border.color: memoArea.activeFocus ? memoScroller.palette.highlight
                                                       : Qt.rgba(0.5, 0.5, 0.52, 0.3)
                }

                TextArea {
                    id: memoArea
                    objectName: "memo"
                    text: draft.memo
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: TextStyles.body
                    background: null
                    onTextChanged: if (text !== draft.memo) draft.memo = text
                    // A new line; Ctrl+Return saves the note.
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ControlModifier)
                            editor.save()
                        else
                            event.accepted = false
                    }
                    Keys.onEnterPressed: (event) => {
                        if (event.modifiers & Qt.ControlModifier)
                            editor.save()
                        else
                            event.accepted = false
                    }
                }
            }
            OnOffSwitch {
                objectName: "callbackSwitch"
                text: "Rückruf nötig"
                checked: draft.callback
                onToggled: draft.callback = checked
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelButton"
                    text: "Abbrechen"
                    onClicked: editor.close()
                }
                Button {
                    objectName: "saveButton"
                    text: "Speichern"
                    highlighted: true
                    onClicked: editor.save()
                }
            }
        }
    }
}
