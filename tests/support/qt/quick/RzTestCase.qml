import QtQuick
import QtTest
import ReziziRiza.Testing

// The base of the project's test cases: a warning in a test function fails that function
// (see WarningWatch); a warning a test provokes on purpose is announced first with
// TestWarnings.expect(pattern). Unlike a plain TestCase its content is drawn, so that views
// under test take clicks and keys like in a window.
TestCase {
    visible: true
    onRunningChanged: if (running) TestWarnings.arm()
}
