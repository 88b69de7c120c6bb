import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// A password field: masked unless the user asks to see it with the eye button; the page
// never copies it (no copy or cut, and no mouse selection while it is shown, which would put
// it on the selection clipboard). What is typed stays here until the field is committed —
// when it is left, when Return is pressed, or by commit() before a button acts on it — and
// only a text that differs from the stored one is handed on with `committed`, so that the
// owner writes its keychain once per change.
TextField {
    id: field

    property string stored
    property bool revealed: false
    // The eye's tooltips.
    property string revealText: "Kennwort anzeigen"
    property string hideText: "Kennwort verbergen"
    signal committed(string value)

    function commit() {
        if (text !== stored)
            committed(text)
    }

    text: stored
    echoMode: revealed ? TextInput.Normal : TextInput.Password
    Accessible.passwordEdit: !revealed
    selectByMouse: !revealed
    rightPadding: revealButton.width + 6
    inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    onEditingFinished: commit()
    onActiveFocusChanged: if (!activeFocus) commit()
    Component.onDestruction: commit()

    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.Copy) || event.matches(StandardKey.Cut))
            event.accepted = true
    }

    ToolButton {
        id: revealButton
        objectName: "revealButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        width: height
        flat: true
        focusPolicy: Qt.NoFocus
        padding: 2
        contentItem: SymbolIcon {
            symbol: field.revealed ? "eye.slash" : "eye"
            size: 16
            color: field.palette.placeholderText
        }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: field.revealed ? field.hideText : field.revealText
        Accessible.name: ToolTip.text
        onClicked: field.revealed = !field.revealed
    }
}
