import QtQuick
import ReziziRiza.Testing

RzTestCase {
    name: "BindingError"
    Item {
        id: item
        property var source
    }
    function test_breaksABinding() {
        item.width = Qt.binding(() => item.source.missing.width)
    }
}
