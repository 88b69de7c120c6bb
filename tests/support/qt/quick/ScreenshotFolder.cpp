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
    if (!isOn() || image.isNull() || name.contains(u'/') || name.startsWith(u'.'))
        return false;
    if (!QDir().mkpath(path_))
        return false;
    QSaveFile file(path_ + u'/' + name + QStringLiteral(".png"));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return false;
    return writeIndex();
}

bool ScreenshotFolder::writeIndex() const
{
    const QDir dir(path_);
    const QFileInfoList pictures = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>\n"
        "<style>body{font-family:sans-serif;background:#888;margin:16px}"
        "figure{display:inline-block;vertical-align:top;margin:8px;padding:8px;background:#fff}"
        "figcaption{font-size:12px;margin-top:4px}img{display:block;border:1px solid #ccc}</style>\n"
        "</head><body><h1>%1</h1>\n")
                       .arg(dir.dirName().toHtmlEscaped());
    for (const QFileInfo& picture : pictures) {
        const QString name = picture.fileName().toHtmlEscaped();
        html += QStringLiteral("<figure><a href=\"%1\"><img src=\"%1\" alt=\"%2\"></a><figcaption>%2</figcaption></figure>\n")
                    .arg(name, picture.completeBaseName().toHtmlEscaped());
    }
    html += QStringLiteral("</body></html>\n");
    QSaveFile file(dir.filePath(QStringLiteral("index.html")));
    return file.open(QIODevice::WriteOnly) && file.write(html.toUtf8()) >= 0 && file.commit();
}

} // namespace rz::test
