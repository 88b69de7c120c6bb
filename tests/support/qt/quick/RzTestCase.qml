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

    // The contrast ratio of two opaque colours as the accessibility guidelines reckon it: 1
    // for equal colours up to 21 for black on white; text wants 4.5, a control's outline 3.
    function contrastRatio(a, b) {
        const channel = (c) => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
        const luminance = (c) => 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
}
