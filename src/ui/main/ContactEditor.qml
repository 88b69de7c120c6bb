import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The sheet in which the user creates an own contact (openNew, with a number or none) or
// changes one (openEditing with the id of an own contact). Every opening starts afresh; it
// says `done` when it has closed, saved or not. Return saves (in "Notizen" Return starts a new
// line and Ctrl+Return saves); Escape and "Abbrechen" close it without saving.
Sheet {
    id: editor

    objectName: "contactEditor"

    signal done()

    function openNew(phone) {
        draft.startNew(phone)
        open()
        firstNameField.forceActiveFocus()
    }

    function openEditing(contactId) {
        draft.startEditing(contactId)
        open()
        firstNameField.forceActiveFocus()
    }

    function save() {
        if (draft.save())
            close()
    }

    width: Math.min(460, parent ? parent.width - 24 : 460)
    implicitHeight: content.implicitHeight
    onOpened: firstNameField.forceActiveFocus()
    onClosed: done()

    ContactDraft {
        id: draft
    }

    FocusScope {
        id: content
        anchors.fill: parent
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight

        Keys.onReturnPressed: editor.save()
        Keys.onEnterPressed: editor.save()

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 12

            Label {
                objectName: "editorTitle"
                text: draft.title
                font.pixelSize: TextStyles.title2
                font.bold: true
                Layout.topMargin: 20
                Layout.leftMargin: 20
                Layout.rightMargin: 20
            }

            ScrollView {
                id: scroller
                clip: true
                contentWidth: availableWidth
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                implicitHeight: form.implicitHeight

                Frame {
                    id: form
                    width: scroller.availableWidth
                    padding: 12

                    GridLayout {
                        width: parent.width
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 8

                        Label { text: "Vorname"; Layout.alignment: Qt.AlignRight }
                        TextField {
                            id: firstNameField
                            objectName: "firstName"
                            text: draft.firstName
                            onTextEdited: draft.firstName = text
                            Layout.fillWidth: true
                        }
                        Label { text: "Nachname"; Layout.alignment: Qt.AlignRight }
                        TextField {
                            objectName: "lastName"
                            text: draft.lastName
                            onTextEdited: draft.lastName = text
                            Layout.fillWidth: true
                        }
                        Label { text: "Telefonnummer"; Layout.alignment: Qt.AlignRight }
                        TextField {
                            objectName: "phone"
                            text: draft.phone
                            onTextEdited: draft.phone = text
                            inputMethodHints: Qt.ImhDialableCharactersOnly
                            Layout.fillWidth: true
                        }
                        Label { text: "E-Mail"; Layout.alignment: Qt.AlignRight }
                        TextField {
                            objectName: "email"
                            text: draft.email
                            onTextEdited: draft.email = text
                            inputMethodHints: Qt.ImhEmailCharactersOnly
                            Layout.fillWidth: true
                        }
                        Label {
                            text: "Notizen"
                            Layout.alignment: Qt.AlignRight | Qt.AlignTop
                            Layout.topMargin: 6
                        }
                        // Grows with its text from two lines to four, then scrolls.
                        ScrollView {
                            id: notesScroller
                            readonly property real lineHeight: notesMetrics.height
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(Math.max(notesArea.implicitHeight, 2 * lineHeight + notesArea.topPadding + notesArea.bottomPadding),
                                                             4 * lineHeight + notesArea.topPadding + notesArea.bottomPadding)
                            background: Rectangle {
                                color: notesScroller.palette.base
                                border.color: notesArea.activeFocus ? notesScroller.palette.highlight : notesScroller.palette.mid
                                radius: 2
                            }

                            TextArea {
                                id: notesArea
                                objectName: "notes"
                                text: draft.notes
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                onTextChanged: if (text !== draft.notes) draft.notes = text
                                // A new line; Ctrl+Return saves the contact.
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
                            FontMetrics {
                                id: notesMetrics
                                font: notesArea.font
                            }
                        }
                        Item { implicitWidth: 1; implicitHeight: 1 }
                        SwitchLine {
                            switchName: "favorite"
                            text: "Favorit"
                            checked: draft.favorite
                            onToggled: (on) => draft.favorite = on
                        }
                        Item { implicitWidth: 1; implicitHeight: 1 }
                        SwitchLine {
                            switchName: "vip"
                            text: "VIP – kommt immer durch (auch außerhalb der Geschäftszeiten)"
                            checked: draft.vip
                            onToggled: (on) => draft.vip = on
                        }
                        Item {
                            implicitWidth: 1
                            implicitHeight: 1
                            visible: hint.visible
                        }
                        RowLayout {
                            id: hint
                            objectName: "systemContactsHint"
                            visible: draft.systemContactsHint !== ""
                            spacing: 6
                            Layout.fillWidth: true

                            SymbolIcon {
                                symbol: "person.crop.circle.badge.checkmark"
                                size: TextStyles.caption + 3
                                color: palette.placeholderText
                                Layout.alignment: Qt.AlignTop
                            }
                            Label {
                                objectName: "systemContactsHintText"
                                text: draft.systemContactsHint
                                font.pixelSize: TextStyles.caption
                                color: palette.placeholderText
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }

            RowLayout {
                spacing: 8
                Layout.bottomMargin: 20
                Layout.leftMargin: 20
                Layout.rightMargin: 20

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
                    enabled: draft.canSave
                    onClicked: editor.save()
                }
            }
        }
    }

    // A switch with its text beside it, wrapping when long, both switches of the form built
    // alike so that they and their texts line up; a click on the text switches too.
    component SwitchLine: RowLayout {
        id: line
        property alias switchName: lineSwitch.objectName
        property alias text: lineText.text
        property bool checked
        signal toggled(bool on)

        spacing: 6
        Layout.fillWidth: true
        Layout.preferredWidth: 0

        OnOffSwitch {
            id: lineSwitch
            checked: line.checked
            leftPadding: 0
            onToggled: line.toggled(checked)
            Accessible.name: lineText.text
            Layout.alignment: Qt.AlignTop
        }
        Label {
            id: lineText
            objectName: lineSwitch.objectName + "Text"
            wrapMode: Text.Wrap
            // The first line centred on the switch, as the style centres a switch's own text.
            topPadding: Math.max(0, (lineSwitch.height - lineMetrics.height) / 2)
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.alignment: Qt.AlignTop
            FontMetrics {
                id: lineMetrics
                font: lineText.font
            }
            TapHandler {
                onTapped: {
                    lineSwitch.toggle()
                    line.toggled(lineSwitch.checked)
                }
            }
        }
    }
}
