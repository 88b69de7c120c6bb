import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The sheet in which one quick-action button is made or changed, in four steps: its name,
// what it does, the greeting or number that needs, and when it shows. It works on its own
// copy of the button (the draft fields below) and never writes the store: "Hinzufügen" or
// "Sichern" (Return) hands the button to `saveRequested`, whose handler stores it and sets
// `failure` when that is refused, which keeps the sheet open with the reason; "Abbrechen" and
// Escape close it without a word.
Sheet {
    id: editor

    objectName: "quickActionEditor"

    required property QuickActionPage texts
    property bool isNew: true
    property string sectionId
    property string failure

    property string draftId
    property string alias
    property string kind: "record"
    property string greetingID
    property string forwardNumber
    property bool showRinging: true
    property bool showWaiting: true
    property bool showInCall: true

    readonly property bool greetingStep: texts.needsGreeting(kind)
    // What the button still lacks, asked afresh when a field or the greetings change.
    readonly property string missing: editor.texts.revision >= 0 ? Store.settings.quickActions.missing(draft()) : ""

    signal saveRequested(string sectionId, var action)
    signal done()

    // Opens the sheet on a copy of `action` (a button's fields as a map).
    function edit(section, action, asNew) {
        sectionId = section
        isNew = asNew
        failure = ""
        draftId = action.id
        alias = action.alias
        kind = action.kind
        greetingID = action.greetingID ?? ""
        forwardNumber = action.forwardNumber
        showRinging = action.showRinging
        showWaiting = action.showWaiting
        showInCall = action.showInCall
        open()
    }

    function draft() {
        return { id: draftId, alias: alias, kind: kind, greetingID: greetingID, forwardNumber: forwardNumber,
                 showRinging: showRinging, showWaiting: showWaiting, showInCall: showInCall }
    }

    function save() {
        if (missing !== "")
            return
        failure = ""
        saveRequested(sectionId, draft())
        if (failure === "")
            close()
    }

    width: Math.min(540, parent ? parent.width - 24 : 540)
    implicitHeight: 680
    onOpened: aliasField.forceActiveFocus()
    onClosed: done()

    FocusScope {
        id: content
        anchors.fill: parent

        Keys.onReturnPressed: editor.save()
        Keys.onEnterPressed: editor.save()

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ScrollView {
                id: scroller
                objectName: "editorForm"
                clip: true
                contentWidth: availableWidth
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    x: 20
                    y: 20
                    width: scroller.availableWidth - 40
                    spacing: 22

                    FormSection {
                        objectName: "stepName"
                        header: "1. Wie soll der Knopf heißen?"
                        footer: "Kurz und klar, z. B. „Rückruf“ oder „Im Gespräch“. Höchstens 30 Zeichen."
                        Layout.fillWidth: true

                        FormRow {
                            label: "Name"
                            labelWidth: 80
                            TextField {
                                id: aliasField
                                objectName: "aliasField"
                                text: editor.alias
                                placeholderText: "z. B. Rückruf"
                                Accessible.name: "Name"
                                onTextEdited: editor.alias = text
                            }
                        }
                    }

                    FormSection {
                        objectName: "stepKind"
                        header: "2. Was soll passieren?"
                        footer: editor.texts.explanation(editor.kind)
                        Layout.fillWidth: true

                        Repeater {
                            model: editor.texts.kindRows
                            onItemAdded: (index, item) => {
                                const chosen = () => editor.texts.kinds[index] === editor.kind
                                item.checked = Qt.binding(chosen)
                                item.clicked.connect(() => {
                                    editor.kind = editor.texts.kinds[index]
                                    item.checked = Qt.binding(chosen)
                                })
                            }

                            RadioButton {
                                required property var modelData
                                objectName: "kind-" + modelData.raw
                                text: modelData.title
                                autoExclusive: false
                                Accessible.name: modelData.title
                                Layout.fillWidth: true
                            }
                        }
                    }

                    FormSection {
                        objectName: "stepGreeting"
                        visible: editor.greetingStep
                        header: "3. Welche Ansage hört der Anrufer?"
                        Layout.fillWidth: true

                        Label {
                            objectName: "noGreetingHint"
                            visible: editor.texts.greetingNames.length === 0
                            text: "Du hast noch keine Ansage. Lege zuerst unter Einstellungen → „Ansagen, Wartemusik & Anrufbeantworter“ eine an – selbst aufnehmen, fertige Ansage übernehmen, Datei laden oder Text vorlesen lassen."
                            color: SystemColors.orange
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        FormRow {
                            visible: editor.texts.greetingNames.length > 0
                            label: "Ansage"
                            labelWidth: 80
                            ComboBox {
                                objectName: "greetingPicker"
                                model: editor.texts.greetingChoices
                                currentIndex: editor.texts.revision >= 0 ? editor.texts.choiceIndex(editor.greetingID) : -1
                                Accessible.name: "Ansage"
                                onActivated: (index) => editor.greetingID = editor.texts.choiceId(index)
                            }
                        }
                    }

                    FormSection {
                        objectName: "stepNumber"
                        visible: editor.kind === "forward"
                        header: "3. Wohin soll weitergeleitet werden?"
                        footer: "Festnetz oder Handy, z. B. 030 1234567 oder 0171 1234567. Die Weiterleitung läuft über deinen Anschluss – die Verbindung zur Zielnummer bezahlst du. Bitte einmal mit einem eigenen Anruf ausprobieren, ob deine FRITZ!Box sie annimmt."
                        Layout.fillWidth: true

                        FormRow {
                            label: "Nummer"
                            labelWidth: 80
                            TextField {
                                objectName: "numberField"
                                text: editor.forwardNumber
                                placeholderText: "z. B. 030 1234567"
                                inputMethodHints: Qt.ImhDialableCharactersOnly
                                Accessible.name: "Nummer"
                                onTextEdited: editor.forwardNumber = text
                            }
                        }
                    }

                    FormSection {
                        objectName: "stepVisibility"
                        header: "4. Wann soll der Knopf zu sehen sein?"
                        footer: editor.texts.inCallFooter(editor.kind)
                        Layout.fillWidth: true
                        Layout.bottomMargin: 20

                        SwitchRow {
                            objectName: "showRinging"
                            text: "Wenn es klingelt"
                            checked: editor.showRinging
                            onToggled: (on) => editor.showRinging = on
                        }
                        SwitchRow {
                            objectName: "showWaiting"
                            text: "Beim Anklopfen (du telefonierst schon)"
                            checked: editor.showWaiting
                            onToggled: (on) => editor.showWaiting = on
                        }
                        SwitchRow {
                            objectName: "showInCall"
                            text: "Im laufenden Gespräch"
                            checked: editor.showInCall
                            onToggled: (on) => editor.showInCall = on
                        }
                    }
                }
            }

            Rectangle {
                color: editor.palette.mid
                implicitHeight: 1
                Layout.fillWidth: true
            }

            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                Layout.margins: 14

                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true

                    SymbolLabel {
                        objectName: "missingLabel"
                        visible: editor.missing !== ""
                        symbol: "exclamationmark.circle"
                        text: editor.missing
                        color: SystemColors.orange
                        pixelSize: TextStyles.callout
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "failureLabel"
                        visible: editor.failure !== ""
                        text: editor.failure
                        color: SystemColors.red
                        font.pixelSize: TextStyles.caption
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                Button {
                    objectName: "cancelButton"
                    text: "Abbrechen"
                    onClicked: editor.close()
                }
                Button {
                    objectName: "saveButton"
                    text: editor.isNew ? "Hinzufügen" : "Sichern"
                    enabled: editor.missing === ""
                    highlighted: true
                    onClicked: editor.save()
                }
            }
        }
    }
}
