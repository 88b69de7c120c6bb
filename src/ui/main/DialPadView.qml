import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The dial page: one field for a number or a part of a name (the shell's dial number, kept
// while other pages show), up to four suggested contacts under it, the keypad, delete, call
// and "save as contact", and two lines on the keys and the call mode. The field takes the
// keyboard when the page shows; Return calls, Escape empties it. DialPad decides everything.
Page {
    id: page

    title: "Wählen"
    background: null

    DialPad {
        id: pad
        number: App.dialNumber
        onNumberChanged: App.dialNumber = number
    }

    function focusField() {
        field.forceActiveFocus()
    }
    // Typing goes straight into the field, once the page is in place.
    Timer {
        interval: 0
        running: true
        onTriggered: page.focusField()
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: column.implicitHeight + 48

        ColumnLayout {
            id: column
            y: 24
            x: 16
            width: scroller.availableWidth - 32
            spacing: 16

            // The text shrinks to half its size when it is too long for the field. The prompt is
            // a label of its own: the style hides a centred placeholder while the field has the
            // focus, which it has whenever the page shows.
            TextField {
                id: field
                objectName: "numberField"
                readonly property int fullSize: 32
                readonly property real room: Math.max(1, width - leftPadding - rightPadding)
                text: pad.number
                onTextEdited: pad.number = text
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: Math.max(fullSize / 2, Math.min(fullSize, Math.floor(fullSize * room / Math.max(1, fullWidth.advanceWidth))))
                font.weight: Font.Medium
                background: null
                selectByMouse: true
                // Fixed, since the text's size follows the width; as high as at full size, so the
                // keypad never moves.
                implicitWidth: 420
                implicitHeight: Math.ceil(fullHeight.height) + topPadding + bottomPadding
                Layout.fillWidth: true
                Layout.maximumWidth: 420
                Layout.alignment: Qt.AlignHCenter
                Keys.onReturnPressed: pad.submit()
                Keys.onEnterPressed: pad.submit()
                Keys.onEscapePressed: pad.clear()

                Label {
                    objectName: "numberPrompt"
                    anchors.fill: parent
                    anchors.leftMargin: field.leftPadding
                    anchors.rightMargin: field.rightPadding
                    visible: field.length === 0 && field.preeditText === ""
                    text: "Nummer oder Name eintippen"
                    color: field.palette.placeholderText
                    font.pixelSize: TextStyles.title2
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: TextStyles.body
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                FontMetrics {
                    id: fullHeight
                    font.family: field.font.family
                    font.pixelSize: field.fullSize
                    font.weight: Font.Medium
                }
                TextMetrics {
                    id: fullWidth
                    text: field.text
                    font.family: field.font.family
                    font.pixelSize: field.fullSize
                    font.weight: Font.Medium
                }
            }

            // Always the same height, so the keypad never jumps.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 120

                DialSuggestionList {
                    id: suggestions
                    objectName: "suggestions"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(360, parent.width)
                    height: parent.height
                    interactive: false
                    spacing: 4
                    model: pad.suggestions
                    onChosen: (row) => pad.dialSuggestion(row)

                    delegate: SuggestionRow {
                        required property int index
                        required property string displayName
                        required property string initials
                        required property string phone
                        required property string photo
                        required property bool returnDials

                        objectName: "suggestion"
                        width: ListView.view.width
                        name: displayName
                        avatarInitials: initials
                        number: phone
                        avatarPhoto: photo
                        first: index === 0
                        showReturn: returnDials
                        onClicked: (ListView.view as DialSuggestionList).chosen(index)
                    }
                }
                Label {
                    objectName: "notFound"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: pad.showsNotFound
                    text: "Kein Kontakt gefunden"
                    color: palette.placeholderText
                }
            }

            DialKeypad {
                objectName: "keypad"
                keys: pad.keys
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 300
                onKeyPressed: (key) => {
                    pad.pressKey(key)
                    page.focusField()
                }
            }

            RowLayout {
                spacing: 14
                Layout.alignment: Qt.AlignHCenter

                PadButton {
                    objectName: "deleteButton"
                    symbol: "delete.left"
                    tip: "Letztes Zeichen löschen"
                    enabled: pad.canDelete
                    Layout.preferredWidth: 60
                    onClicked: {
                        pad.deleteLast()
                        page.focusField()
                    }
                }
                PadButton {
                    id: callButton
                    objectName: "callButton"
                    symbol: "phone.fill"
                    symbolSize: TextStyles.title2 + 3
                    tip: "Anrufen (↩)"
                    enabled: pad.canCall
                    tint: Theme.answerColor
                    Layout.preferredWidth: 80
                    onClicked: pad.submit()
                    // Filled with the answer colour (green when the theme's text is no colour).
                    background: Rectangle {
                        objectName: "callButtonFill"
                        radius: 6
                        opacity: callButton.enabled ? 1 : 0.45
                        color: callButton.down ? Qt.darker(callButton.tint, 1.15) : callButton.tint
                    }
                }
                PadButton {
                    objectName: "saveButton"
                    symbol: "person.badge.plus"
                    tip: "Nummer als Kontakt speichern"
                    enabled: pad.canSaveAsContact
                    Layout.preferredWidth: 60
                    onClicked: App.requestNewContact(pad.numberToSave())
                }
            }

            ColumnLayout {
                spacing: 4
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true

                Label {
                    objectName: "keysCaption"
                    text: "Einfach lostippen · ↩ Anrufen · esc Leeren · Name eintippen sucht Kontakte"
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "modeCaption"
                    text: pad.modeCaption
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    // A suggested contact: the whole row calls it.
    component SuggestionRow: AbstractButton {
        id: suggestion

        property string name
        property string avatarInitials
        property string number
        property string avatarPhoto
        property bool first
        property bool showReturn

        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        leftPadding: 10
        rightPadding: 10
        topPadding: 3
        bottomPadding: 3
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: name + " anrufen"
        Accessible.name: name + " anrufen"

        background: Rectangle {
            radius: 6
            color: suggestion.down ? Qt.rgba(0.5, 0.5, 0.52, 0.24)
                 : suggestion.hovered ? Qt.rgba(0.5, 0.5, 0.52, 0.14) : "transparent"
        }
        contentItem: RowLayout {
            spacing: 10

            AvatarView {
                initials: suggestion.avatarInitials
                size: 22
                imageData: suggestion.avatarPhoto
            }
            Label {
                text: suggestion.name
                font.weight: suggestion.first ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Label {
                text: suggestion.number
                color: palette.placeholderText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.maximumWidth: 150
            }
            Label {
                objectName: "returnMark"
                visible: suggestion.showReturn
                text: "↩"
                color: palette.placeholderText
            }
        }
    }

    // A button of the row under the keypad: a symbol in a 44 pixel high frame, white on a
    // filled background when `tint` is set.
    component PadButton: Button {
        id: button

        property string symbol
        property real symbolSize: 20
        property string tip
        property color tint: "transparent"
        readonly property bool tinted: tint.a > 0

        focusPolicy: Qt.NoFocus
        implicitHeight: 44
        Layout.preferredHeight: 44
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: tip
        Accessible.name: tip

        contentItem: SymbolIcon {
            symbol: button.symbol
            size: button.symbolSize
            color: button.tinted ? "white" : button.enabled ? button.palette.buttonText : button.palette.placeholderText
        }
    }
}
