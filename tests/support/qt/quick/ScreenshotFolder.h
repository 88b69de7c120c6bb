#pragma once

#include <QImage>
#include <QString>

namespace rz::test {

// The folder of one area's screenshots (RZ_SCREENSHOT_DIR, e.g. build/screenshots/shared):
// PNG files and an index page that shows them all, rewritten after every picture so that
// several test files of one area can add to the same folder.
class ScreenshotFolder {
public:
    // From RZ_SCREENSHOT_DIR; empty (and off) when it is not set.
    static ScreenshotFolder fromEnvironment();
    explicit ScreenshotFolder(QString path);

    bool isOn() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }
    // Saves "<name>.png" and rewrites index.html; false when either cannot be written.
    bool save(const QImage& image, const QString& name) const;
    bool writeIndex() const;

private:
    QString path_;
};

} // namespace rz::test
