#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace rz::test {

// An X server of the test's own (Xvfb, 1920 × 1080, no TCP), on a free display number,
// stopped by its process when the object goes, with the X tools a test reads windows with:
// xdotool, xwininfo, xprop, xclip and ImageMagick's import. Optionally a window manager
// (openbox), for what only a window manager does: keeping a window's minimum size, closing
// it with Alt+F4.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N"; empty when Xvfb did not start.
    const QString& name() const { return name_; }
    bool startWindowManager();

    // Runs an X tool against this display; its standard output, or nothing when it failed.
    std::optional<QString> run(const QString& program, const QStringList& arguments,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Visible windows whose title matches the regular expression (xdotool's search).
    QStringList visibleWindows(const QString& titlePattern) const;
    // Waits until exactly one visible window matches; its id, or empty.
    QString waitForWindow(const QString& titlePattern, std::chrono::milliseconds limit = std::chrono::seconds(15)) const;
    bool waitUntilGone(const QString& titlePattern, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The window's inner area in screen coordinates (xwininfo).
    QRect geometry(const QString& window) const;
    // Writes the whole screen, or a part of it, as a PNG file.
    bool screenshot(const QString& file, const QRect& area = {}) const;

private:
    QProcess server_;
    QProcess windowManager_;
    QString name_;
};

} // namespace rz::test
