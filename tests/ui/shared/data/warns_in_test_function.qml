import QtQuick
import ReziziRiza.Testing

RzTestCase {
    name: "WarnsInTestFunction"
    function test_warns() {
        console.warn("eine Warnung")
    }
}
