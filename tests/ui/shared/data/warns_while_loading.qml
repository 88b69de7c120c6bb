import QtQuick
import ReziziRiza.Testing

RzTestCase {
    name: "WarnsWhileLoading"
    Component.onCompleted: console.warn("beim Laden")
    function test_nothing() {
        verify(true)
    }
}
