import QtQuick
import QtTest
import ReziziRiza.Testing

// The base of the project's test cases: a warning in a test function fails that function
// (see WarningWatch); a warning a test provokes on purpose is announced first with
// TestWarnings.expect(pattern).
TestCase {
    onRunningChanged: if (running) TestWarnings.arm()
}
