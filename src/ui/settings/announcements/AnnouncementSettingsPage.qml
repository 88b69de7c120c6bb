import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Ansagen, Wartemusik & Anrufbeantworter": the greeting library and the ready-made
// greetings, the three rules that let the computer answer by itself, the hold music with
// its preview and the answering machine. Every control edits the store's settings in place;
// the page keeps only its sheets, its dialogs and its one player. An import's or a
// template's failure shows in the alert "Hinweis". Leaving the page stops playback and gives
// up an import under way.
SettingsForm {
    id: page

    objectName: "announcementSettings"

    readonly property AnnouncementPage logic: AnnouncementPage {
        store: Store
    }
    readonly property AnnouncementSettingsObject settings: Store.settings.announcements
    readonly property string holdUrl: logic.revision >= 0 ? String(logic.holdMusicUrl()) : ""
    readonly property bool previewingHoldMusic: holdUrl !== "" && String(logic.playingUrl) === holdUrl

    Component.onDestruction: logic.leave()
    onVisibleChanged: if (!visible) logic.leave()

    function openRename(greetingId, name) {
        renameDialog.greetingId = greetingId
        renameField.text = name
        renameDialog.open()
        renameField.selectAll()
        renameField.forceActiveFocus()
    }

    function secondsText(seconds) {
        return seconds + " Sekunden"
    }

    FormSection {
        objectName: "modeNotice"
        visible: Phone.mode !== CallMode.Value.sip
        Layout.fillWidth: true

        SymbolLabel {
            symbol: "exclamationmark.triangle.fill"
            text: "Ansagen funktionieren nur im Modus „FRITZ!Box (direkt am Computer)“."
            color: SystemColors.orange
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    GreetingLibrarySection {
        objectName: "library"
        logic: page.logic
        onRecordRequested: recordSheet.open()
        onSpeechRequested: speechSheet.open()
        onImportRequested: importDialog.open()
        onRenameRequested: (greetingId, name) => page.openRename(greetingId, name)
    }

    GreetingTemplatesSection {
        objectName: "templates"
        logic: page.logic
    }

    FormSection {
        objectName: "rules"
        header: "Wann soll die Ansage laufen?"
        footerItem: InfoFooter {
            summary: "„Durchstellen“: Der Anrufer hört die Ansage und danach ein Freizeichen, bei dir klingelt es weiter."
            details: "„Durchstellen“: Der Anrufer hört die Ansage und danach ein Freizeichen, bei dir klingelt es "
                     + "weiter. Mit „Übernehmen“ sprichst du direkt mit ihm. Auch bei den anderen Abläufen kannst du "
                     + "jederzeit übernehmen, solange die Ansage läuft."
        }
        Layout.fillWidth: true

        RuleEditor {
            objectName: "immediateRule"
            logic: page.logic
            rule: page.settings.immediate
            icon: "bolt.fill"
            color: SystemColors.yellow
            title: "Sofort bei jedem Anruf"
            subtitle: "Z. B. außerhalb der Geschäftszeiten oder im Urlaub"
            allowedActions: ["record", "hangUp", "ringThrough"]
        }
        RuleEditor {
            objectName: "noAnswerRule"
            logic: page.logic
            rule: page.settings.noAnswer
            icon: "timer"
            color: SystemColors.blue
            title: "Wenn ich nicht rangehe"
            subtitle: "Übernimmt, nachdem es eine Weile geklingelt hat"
            allowedActions: ["record", "hangUp"]

            StepperRow {
                objectName: "noAnswerSeconds"
                title: "Nach"
                value: page.settings.noAnswerSeconds
                valueText: page.secondsText(page.settings.noAnswerSeconds)
                from: 5
                to: 90
                step: 5
                onStepped: (seconds) => page.settings.noAnswerSeconds = seconds
            }
        }
        RuleEditor {
            objectName: "busyRule"
            logic: page.logic
            rule: page.settings.busy
            icon: "phone.badge.waveform.fill"
            color: SystemColors.red
            title: "Wenn ich schon telefoniere"
            subtitle: "Zweite Anrufer hören die Ansage statt „besetzt“"
            allowedActions: ["record", "hangUp"]
        }
    }

    FormSection {
        objectName: "holdMusic"
        header: "Wartemusik beim Halten"
        footerItem: InfoFooter {
            summary: "Drückst du im Gespräch auf „Halten“, hört die Gegenseite deine Musik in Schleife – dein Mikrofon "
                     + "ist dabei aus und du hörst die Gegenseite nicht."
            details: "Drückst du im Gespräch auf „Halten“, hört die Gegenseite deine Musik in Schleife – dein Mikrofon "
                     + "ist dabei aus und du hörst die Gegenseite nicht. Der Computer hält dabei selbst, ohne es dem "
                     + "Telefonnetz zu melden; so spielt das Netz nicht seine eigene Ansage „Ihre Verbindung wird "
                     + "gehalten“. Als Musik: eingebaute Melodie oder jede deiner Ansagen (z. B. eine MP3 oder „Bitte "
                     + "bleiben Sie dran …“). Ist die Wartemusik aus, wird wie bisher klassisch gehalten."
        }
        Layout.fillWidth: true

        SwitchRow {
            objectName: "holdMusicEnabled"
            text: "Wartemusik abspielen, wenn ich halte"
            checked: page.settings.holdMusicEnabled
            onToggled: (on) => page.settings.holdMusicEnabled = on
        }
        RowLayout {
            objectName: "holdChoice"
            visible: page.settings.holdMusicEnabled
            spacing: 12
            Layout.fillWidth: true

            Label {
                text: "Musik"
                Layout.preferredWidth: 120
            }
            ComboBox {
                id: holdPicker
                objectName: "holdPicker"
                model: page.logic.revision >= 0 ? page.logic.choices("Eingebaute Wartemelodie") : []
                currentIndex: page.logic.revision >= 0 ? page.logic.choiceIndex(page.settings.holdGreetingID) : -1
                Accessible.name: "Musik"
                Layout.fillWidth: true
                Layout.maximumWidth: 320
                onActivated: (index) => {
                    page.settings.holdGreetingID = page.logic.choiceId(index)
                    holdPicker.currentIndex = Qt.binding(() => page.logic.revision >= 0
                                              ? page.logic.choiceIndex(page.settings.holdGreetingID) : -1)
                }
            }
            PlayButton {
                objectName: "holdPreview"
                playing: page.previewingHoldMusic
                symbolSize: TextStyles.title3 + 6
                tooltip: "Probehören"
                onClicked: if (page.holdUrl !== "") page.logic.toggle(page.holdUrl)
            }
            Item { Layout.fillWidth: true }
        }
        StepperRow {
            objectName: "holdPause"
            visible: page.settings.holdMusicEnabled && page.settings.holdGreetingID !== ""
            title: "Pause zwischen den Wiederholungen"
            value: page.settings.holdPauseSeconds
            valueText: page.settings.holdPauseSeconds === 0 ? "keine" : page.secondsText(page.settings.holdPauseSeconds)
            from: 0
            to: 60
            onStepped: (seconds) => page.settings.holdPauseSeconds = seconds
        }
    }

    FormSection {
        objectName: "answeringMachine"
        header: "Anrufbeantworter"
        footerItem: InfoFooter {
            summary: "Nachrichten findest du links unter „Nachrichten“."
            details: "Nachrichten findest du links unter „Nachrichten“. Die Aufnahme endet, wenn der Anrufer auflegt "
                     + "oder die Höchstdauer erreicht ist. Der Computer muss dafür eingeschaltet und mit der FRITZ!Box "
                     + "verbunden sein. Die Texterkennung läuft direkt auf dem Computer, ohne Internet und ohne eigene "
                     + "Erlaubnis. Die E-Mail-Adresse wird beim Weitergeben einer Nachricht vorgeschlagen."
        }
        Layout.fillWidth: true

        FormRow {
            label: "Längste Nachricht"

            ComboBox {
                id: maxRecording
                objectName: "maxRecording"
                readonly property var seconds: [30, 60, 120, 180, 300]
                Layout.maximumWidth: 200
                model: ["30 Sekunden", "1 Minute", "2 Minuten", "3 Minuten", "5 Minuten"]
                // A stored length that is none of these shows no selection and stays.
                currentIndex: maxRecording.seconds.indexOf(page.settings.maxRecordingSeconds)
                Accessible.name: "Längste Nachricht"
                onActivated: (index) => {
                    page.settings.maxRecordingSeconds = maxRecording.seconds[index]
                    maxRecording.currentIndex = Qt.binding(() => maxRecording.seconds.indexOf(page.settings.maxRecordingSeconds))
                }
            }
        }
        SwitchRow {
            objectName: "beep"
            text: "Piepton vor der Aufnahme"
            checked: page.settings.beepBeforeRecording
            onToggled: (on) => page.settings.beepBeforeRecording = on
        }
        SwitchRow {
            objectName: "transcribe"
            text: "Nachrichten automatisch in Text umschreiben"
            checked: Store.messages.transcribeMessages
            onToggled: (on) => Store.messages.transcribeMessages = on
        }
        FormRow {
            label: "E-Mail zum Weitergeben (optional)"

            TextField {
                objectName: "forwardEmail"
                // Taken as typed; forwarding leaves out an address that could do more than name
                // its one recipient.
                id: forwardEmail
                text: Store.messages.forwardEmail
                placeholderText: "name@beispiel.de"
                Accessible.name: "E-Mail zum Weitergeben"
                onTextEdited: Store.messages.forwardEmail = forwardEmail.text
            }
        }
    }

    FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: "Audiodatei wählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Audiodateien (*.wav *.mp3 *.m4a *.aif *.aiff *.aac *.flac *.ogg *.oga *.opus *.caf)",
                      "Alle Dateien (*)"]
        onAccepted: page.logic.importFile(importDialog.selectedFile)
    }

    Dialog {
        id: renameDialog
        objectName: "renameDialog"

        property string greetingId

        title: "Ansage umbenennen"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.max(0, Math.min(360, parent ? parent.width - 40 : 360))
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        padding: 20
        topPadding: 10
        bottomPadding: 6
        background: Rectangle {
            color: palette.window
            radius: 10
            border.color: palette.mid
        }
        header: Label {
            text: renameDialog.title
            font.pixelSize: TextStyles.title3
            font.bold: true
            topPadding: 20
            leftPadding: 20
            rightPadding: 20
        }
        TextField {
            id: renameField
            objectName: "renameField"
            width: renameDialog.availableWidth
            placeholderText: "Name"
            Accessible.name: "Name"
            onAccepted: renameDialog.accept()
        }
        footer: RowLayout {
            spacing: 8

            Item { Layout.fillWidth: true }
            Button {
                objectName: "renameCancel"
                text: "Abbrechen"
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                onClicked: renameDialog.reject()
            }
            Button {
                objectName: "renameConfirm"
                text: "Umbenennen"
                highlighted: true
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                Layout.rightMargin: 14
                onClicked: renameDialog.accept()
            }
        }
        // The store trims the name and keeps the old one for a blank name.
        onAccepted: Store.greetings.renameGreeting(renameDialog.greetingId, renameField.text)
        onClosed: renameDialog.greetingId = ""
    }

    AlertDialog {
        id: alert
        objectName: "alert"
        title: "Hinweis"
        message: page.logic.errorText
        onClosed: page.logic.clearError()
    }

    Connections {
        target: page.logic
        function onErrorTextChanged() {
            if (page.logic.errorText !== "")
                alert.open()
        }
    }

    RecordGreetingSheet {
        id: recordSheet
        objectName: "recordSheet"
    }
    SpeechGreetingSheet {
        id: speechSheet
        objectName: "speechSheet"
    }
}
