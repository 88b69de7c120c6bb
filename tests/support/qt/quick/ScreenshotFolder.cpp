/*
 * Writes pictures as PNG files into one area's folder and rebuilds two HTML pages after each save:
 * the area's own and one for all areas in the folder above. The pages are made from what lies on
 * disk, not from a list in memory, so pictures of earlier runs and other programs appear too.
 * rows() groups the files by name and writePage() wraps the result.
 */
#include "support/qt/quick/ScreenshotFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace rz::test {

ScreenshotFolder ScreenshotFolder::fromEnvironment()
{
    return ScreenshotFolder(qEnvironmentVariable("RZ_SCREENSHOT_DIR"));
}

ScreenshotFolder::ScreenshotFolder(QString path)
    : path_(std::move(path))
{
}

bool ScreenshotFolder::save(const QImage& image, const QString& name) const
{
    // The name becomes the file name as it stands: a slash would lead into another folder, and a
    // leading dot would hide the file from the listing the index is made from.
    if (!isOn() || image.isNull() || name.contains(u'/') || name.startsWith(u'.'))
        return false;
    if (!QDir().mkpath(path_))
        return false;
    // QSaveFile replaces the old picture only on commit, so a failed write leaves that one whole.
    QSaveFile file(path_ + u'/' + name + QStringLiteral(".png"));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return false;
    // False can therefore also mean that the picture was saved but a page was not.
    return writeIndex();
}

namespace {

// "<name>-light" and "<name>-dark" share one row, the light picture first; a picture of no
// appearance has a row to itself.
QString pairName(const QString& baseName)
{
    // "main-light" and "main-dark" both give "main". Only one ending is cut, so "main-light-dark"
    // gives "main-light".
    for (const QString& suffix : {QStringLiteral("-light"), QStringLiteral("-dark")})
        if (baseName.endsWith(suffix))
            return baseName.left(baseName.size() - suffix.size());
    return baseName;
}

// The rows of one folder's pictures, their paths relative to `from`.
QString rows(const QDir& folder, const QDir& from)
{
    const QFileInfoList pictures = folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QStringList names;
    for (const QFileInfo& picture : pictures)
        if (!names.contains(pairName(picture.completeBaseName())))
            names.append(pairName(picture.completeBaseName()));
    QString html;
    for (const QString& name : names) {
        html += QStringLiteral("<div class=\"row\"><h3>%1</h3>").arg(name.toHtmlEscaped());
        for (const QString& suffix : {QStringLiteral("-light"), QStringLiteral("-dark"), QString()}) {
            const QString file = name + suffix + QStringLiteral(".png");
            // The second test keeps a picture from showing twice: "main-light-dark.png" makes a
            // row named "main-light", whose plain file "main-light.png" already stands in the row
            // "main".
            if (!folder.exists(file) || (suffix.isEmpty() && pairName(name) != name))
                continue;
            // The same picture is "main-light.png" on its area's page, but has the area's folder
            // in front on the page above.
            const QString link = from.relativeFilePath(folder.filePath(file)).toHtmlEscaped();
            html += QStringLiteral("<figure><a href=\"%1\"><img src=\"%1\" alt=\"%2\"></a><figcaption>%2</figcaption></figure>")
                        .arg(link, (name + suffix).toHtmlEscaped());
        }
        html += QStringLiteral("</div>\n");
    }
    return html;
}

bool writePage(const QDir& dir, const QString& title, const QString& body)
{
    // Both values go in through one arg() call, so a percent sign with a digit in the title or
    // body is not taken for a place to fill.
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>\n"
        "<style>body{font-family:sans-serif;background:#888;margin:16px}"
        ".row{display:flex;gap:8px;align-items:flex-start;flex-wrap:wrap;margin-bottom:12px}"
        ".row h3{width:100%;margin:4px 0;font-size:14px}"
        "figure{margin:0;padding:8px;background:#fff}"
        "figcaption{font-size:12px;margin-top:4px}img{display:block;max-width:100%;border:1px solid #ccc}</style>\n"
        "</head><body><h1>%1</h1>\n%2</body></html>\n")
                             .arg(title.toHtmlEscaped(), body);
    QSaveFile file(dir.filePath(QStringLiteral("index.html")));
    return file.open(QIODevice::WriteOnly) && file.write(html.toUtf8()) >= 0 && file.commit();
}

} // namespace

bool ScreenshotFolder::writeIndex() const
{
    // The area's own page, and the page of all areas in the folder above, each picture in
    // light and dark side by side.
    const QDir dir(path_);
    if (!writePage(dir, dir.dirName(), rows(dir, dir)))
        return false;
    QDir all(path_);
    // Without a folder above there is no common page to write, and the area's own page is enough
    // for success.
    if (!all.cdUp())
        return true;
    QString body;
    for (const QFileInfo& area : all.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir areaDir(area.filePath());
        // Folders without pictures get no heading, so unrelated folders beside the areas stay off
        // the page.
        if (areaDir.entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty())
            continue;
        body += QStringLiteral("<h2><a href=\"%1/index.html\">%1</a></h2>\n").arg(area.fileName().toHtmlEscaped());
        body += rows(areaDir, all);
    }
    return writePage(all, QStringLiteral("Bildschirmfotos"), body);
}

} // namespace rz::test
