import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// The microphone's level, ten times a second while shown: a bar for the peak (green, orange
// above −12 dBFS, red above −3 dBFS) and the figures below it, from the microphone test or
// the running call; otherwise a hint. Its lines elide when the meter is given less room.
ColumnLayout {
    id: meterView

    property alias meter: meterModel

    spacing: 3

    MicMeterModel {
        id: meterModel
        phone: Phone
        running: meterView.visible
    }

    ProgressBar {
        objectName: "bar"
        from: 0
        to: 1
        value: meterModel.bar
        palette.highlight: meterModel.tint === "red" ? SystemColors.red
                           : meterModel.tint === "orange" ? SystemColors.orange : SystemColors.green
        Layout.preferredWidth: 200
        Layout.minimumWidth: 160
        Layout.alignment: Qt.AlignRight
    }
    Label {
        objectName: "levelLine"
        text: meterModel.levelLine
        font.pixelSize: TextStyles.caption
        color: meterModel.hasStatistics ? palette.windowText : palette.placeholderText
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
    Label {
        objectName: "deviceLine"
        visible: meterModel.hasStatistics
        text: meterModel.deviceLine
        font.pixelSize: TextStyles.caption
        color: palette.placeholderText
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
}
