import QtQuick
import ReziziRiza.Testing

RzTestCase {
    name: "ExpectedWarning"
    function test_warnsAsExpected() {
        TestWarnings.expect("erwartet")
        console.warn("erwartet")
        verify(true)
    }
}
