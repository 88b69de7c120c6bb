import QtQuick
import ReziziRiza.Testing

// Every QML file of the program's modules loads with the real objects, without a warning.
RzTestCase {
    name: "Smoke"

    Item {
        id: host
        width: 900
        height: 700
    }

    // What files with required properties are given, as their users give it.
    readonly property var required: ({
        "Shared/SIPLogRow.qml": { entryId: "1", outgoing: true, summary: "REGISTER", time: "10:00:00",
                                  text: "REGISTER sip:fritz.box SIP/2.0" },
        "Shared/PermissionRow.qml": { key: "sound", symbol: "speaker.wave.2.fill", title: "Ton",
                                      status: "Ein- und Ausgabegeräte, Lautstärke", ok: true,
                                      buttonTitle: "Ton-Einstellungen" }
    })

    function test_everyFileLoads_data() {
        const files = Harness.qmlFiles()
        verify(files.length > 0, "keine QML-Dateien gefunden")
        return files.map(file => ({ tag: file.replace("qrc:/ReziziRiza/", ""), url: file }))
    }

    function test_everyFileLoads(data) {
        if (Harness.isSingletonFile(data.url))
            skip("Singleton: wird über seinen Namen geladen")
        const component = Qt.createComponent(data.url)
        compare(component.status, Component.Ready, component.errorString())
        const object = component.createObject(host, required[data.tag] || {})
        verify(object !== null, data.url)
        wait(20)
        object.destroy()
        wait(0)
    }
}
