import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// The shared microphone-and-speaker panel, rows for a form: devices and the input channel,
// what the chosen devices are, the live level, the device's and the program's gain, the
// voice processing (automatic with a preview of the policy's choice, or by hand), the
// system's microphone settings and a device refresh, and — with `showTest` — the tests.
// Every setting is a field of Phone.audioSettings, which the controller stores and applies.
// `compact` fits it into about 420 pixels (the call's "Ton" popup): narrower labels that wrap,
// the two buttons at the end one below the other.
ColumnLayout {
    id: panel

    property bool showTest: true
    property bool compact: false
    // Narrower still (a settings page in a window at its minimum width): the labels narrower
    // again, the level meter below its label.
    property bool narrow: false
    readonly property int labelWidth: narrow ? 96 : compact ? 130 : 220
    property alias model: audio
    readonly property var settings: Phone.audioSettings

    spacing: 10

    AudioPanelModel {
        id: audio
        phone: Phone
    }

    // The lists as the system has them whenever the panel comes on screen.
    onVisibleChanged: if (visible) audio.refreshDevices()
    Component.onCompleted: audio.refreshDevices()

    // A device's long name ends in "…" where the picker is narrow, instead of being cut. It
    // asks for no width of its own: the row gives the picker what is left beside the label.
    component ElidedChoice: Item {
        property ComboBox picker
        implicitHeight: choiceText.implicitHeight

        Label {
            id: choiceText
            anchors.fill: parent
            leftPadding: 4
            rightPadding: 4
            text: parent.picker ? parent.picker.displayText : ""
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    // Each picker's index reads its `count`, so that it is worked out again when the choices
    // arrive or change after the setting (indexOfValue alone would keep an empty picker).

    RowLayout {
        Layout.fillWidth: true
        SymbolLabel { symbol: "mic"; text: "Mikrofon"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
        ComboBox {
            id: inputPicker
            objectName: "inputPicker"
            contentItem: ElidedChoice { picker: inputPicker }
            model: audio.inputChoices
            textRole: "title"
            valueRole: "id"
            currentIndex: count > 0 ? indexOfValue(panel.settings.inputDeviceID) : -1
            onActivated: panel.settings.inputDeviceID = currentValue
            Layout.fillWidth: true
        }
    }
    RowLayout {
        visible: audio.channelChoices.length > 0
        Layout.fillWidth: true
        Label { text: "Eingangskanal"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
        ComboBox {
            objectName: "channelPicker"
            model: audio.channelChoices
            textRole: "title"
            valueRole: "value"
            currentIndex: count > 0 ? indexOfValue(panel.settings.inputChannel) : -1
            onActivated: panel.settings.inputChannel = currentValue
            Layout.fillWidth: true
        }
    }
    RowLayout {
        Layout.fillWidth: true
        SymbolLabel { symbol: "speaker.wave.2"; text: "Lautsprecher"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
        ComboBox {
            id: outputPicker
            objectName: "outputPicker"
            contentItem: ElidedChoice { picker: outputPicker }
            model: audio.outputChoices
            textRole: "title"
            valueRole: "id"
            currentIndex: count > 0 ? indexOfValue(panel.settings.outputDeviceUID) : -1
            onActivated: panel.settings.outputDeviceUID = currentValue
            Layout.fillWidth: true
        }
    }
    RowLayout {
        visible: audio.inputDeviceLine !== ""
        Layout.fillWidth: true
        Label { text: "Mikrofon-Gerät"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
        Label {
            objectName: "inputDeviceLine"
            text: audio.inputDeviceLine
            color: palette.placeholderText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
    RowLayout {
        visible: audio.outputDeviceLine !== ""
        Layout.fillWidth: true
        Label { text: "Lautsprecher-Gerät"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
        Label {
            objectName: "outputDeviceLine"
            text: audio.outputDeviceLine
            color: palette.placeholderText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
    GridLayout {
        columns: panel.narrow ? 1 : 3
        Layout.fillWidth: true
        Label { text: "Pegel"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap; Layout.alignment: Qt.AlignTop }
        Item { visible: !panel.narrow; Layout.fillWidth: true }
        MicMeterView { objectName: "meterView"; Layout.fillWidth: panel.compact }
    }
    RowLayout {
        Layout.fillWidth: true
        Label { text: "Eingangspegel (Gerät)"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
        Label {
            visible: !Phone.hasHardwareInputVolume
            text: "Pegel wird vom Audiogerät/System gesteuert."
            color: palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Slider {
            objectName: "hardwareVolume"
            visible: Phone.hasHardwareInputVolume
            from: 0
            to: 1
            value: Phone.hardwareInputVolume
            onMoved: Phone.hardwareInputVolume = value
            Layout.fillWidth: true
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Label { text: "Digitale Verstärkung (in der App)"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
        Slider {
            objectName: "gain"
            from: 0.5
            to: 4.0
            value: panel.settings.micGain
            onMoved: panel.settings.micGain = value
            Layout.fillWidth: true
        }
        Label {
            text: panel.settings.micGain.toFixed(1) + "×"
            horizontalAlignment: Text.AlignRight
            Layout.preferredWidth: 40
        }
    }
    // In the narrow layout the choice stands below its label, which is one long word.
    GridLayout {
        columns: panel.narrow ? 1 : 2
        columnSpacing: 6
        Layout.fillWidth: true
        Label {
            objectName: "processingLabel"
            text: "Sprachverarbeitung"
            Layout.preferredWidth: panel.narrow ? -1 : panel.labelWidth
            wrapMode: Text.Wrap
        }
        SegmentedControl {
            objectName: "processingMode"
            maximumWidth: panel.narrow ? panel.width : panel.width - panel.labelWidth - 6
            readonly property var values: ["automatic", "manual"]
            model: ["Automatisch", "Manuell"]
            currentIndex: values.indexOf(panel.settings.processingMode)
            onActivated: (index) => panel.settings.processingMode = values[index]
        }
    }
    ColumnLayout {
        visible: panel.settings.processingMode === "automatic"
        spacing: 4
        Layout.fillWidth: true
        Label {
            objectName: "planReason"
            text: audio.planReason
            font.pixelSize: TextStyles.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "processingSummary"
            text: audio.processingSummary
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    ColumnLayout {
        visible: panel.settings.processingMode === "manual"
        spacing: 8
        Layout.fillWidth: true
        // In the compact layout the choices stand below their label.
        GridLayout {
            columns: panel.compact ? 1 : 2
            columnSpacing: 6
            Label { text: "Echounterdrückung"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
            SegmentedControl {
                objectName: "echoMode"
                maximumWidth: panel.compact ? panel.width : panel.width - panel.labelWidth - 6
                readonly property var values: ["appleVoiceProcessing", "ducking", "off"]
                model: ["WebRTC (AEC)", "Einfach", "Aus"]
                currentIndex: values.indexOf(panel.settings.echoMode)
                onActivated: (index) => panel.settings.echoMode = values[index]
            }
        }
        Label {
            objectName: "echoNote"
            visible: audio.showsEchoNote
            text: audio.echoNote
            font.pixelSize: TextStyles.caption
            color: SystemColors.orange
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        // In the compact layout the choices stand below their label.
        GridLayout {
            columns: panel.compact ? 1 : 2
            columnSpacing: 6
            Label { text: "Rauschunterdrückung"; Layout.preferredWidth: panel.labelWidth; wrapMode: Text.Wrap }
            SegmentedControl {
                objectName: "noiseSuppression"
                maximumWidth: panel.compact ? panel.width : panel.width - panel.labelWidth - 6
                readonly property var values: ["off", "light", "medium", "strong"]
                model: ["Aus", "Leicht", "Mittel", "Stark"]
                currentIndex: values.indexOf(panel.settings.noiseSuppression)
                onActivated: (index) => panel.settings.noiseSuppression = values[index]
            }
        }
        OnOffSwitch {
            text: "Automatische Pegelregelung (AGC)"
            checked: panel.settings.agc
            onToggled: panel.settings.agc = checked
        }
        OnOffSwitch {
            text: "Brummen und Rumpeln herausfiltern"
            checked: panel.settings.highPass
            onToggled: panel.settings.highPass = checked
        }
    }
    Label {
        objectName: "airPodsNote"
        visible: audio.showsAirPodsNote
        text: audio.airPodsNote
        font.pixelSize: TextStyles.caption
        color: palette.placeholderText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    GridLayout {
        columns: panel.compact ? 1 : 3
        Layout.fillWidth: true
        Button {
            objectName: "microphoneSettings"
            text: "Mikrofon-Einstellungen des Systems …"
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: "Öffnet die Mikrofon-Einstellungen des Systems."
            onClicked: audio.openMicrophoneSettings()
        }
        Item { visible: !panel.compact; Layout.fillWidth: true }
        Button {
            objectName: "refreshDevices"
            contentItem: SymbolLabel { symbol: "arrow.clockwise"; text: "Geräte aktualisieren" }
            onClicked: audio.refreshDevices()
        }
    }
    ColumnLayout {
        visible: panel.showTest
        spacing: 6
        Layout.fillWidth: true
        // The tests' buttons side by side while they fit, else one below the other.
        Flow {
            spacing: 10
            Layout.fillWidth: true
            Button {
                objectName: "meterTest"
                text: Phone.audioTest === AudioTestMode.Value.meter ? "Test stoppen" : "Mikrofon testen"
                onClicked: audio.toggleTest(AudioTestMode.Value.meter)
            }
            Button {
                objectName: "loopbackTest"
                text: Phone.audioTest === AudioTestMode.Value.loopback ? "Test stoppen" : "Mit Rückhören"
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: "Du hörst dich selbst – am besten mit Kopfhörern, sonst kann es pfeifen."
                onClicked: audio.toggleTest(AudioTestMode.Value.loopback)
            }
            Button {
                objectName: "speakerTest"
                text: "Lautsprecher testen"
                onClicked: Phone.playSpeakerTest()
            }
        }
        Label {
            visible: Phone.audioTest !== AudioTestMode.Value.none
            text: "Sprich etwas – oben siehst du Pegel, RMS, Peak und Clipping."
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SymbolLabel {
            visible: Phone.speakerTestInfo !== ""
            symbol: "speaker.wave.3"
            text: Phone.speakerTestInfo
            pixelSize: TextStyles.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
