#include "AvatarImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace rz {

AvatarImage::AvatarImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

namespace {

// The picture's bytes: given as such, or as a "data:image/…;base64," URL (as the contact
// models' "photo" role gives them); anything else is no picture.
QByteArray pictureBytes(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return value.toByteArray();
    if (value.metaType() != QMetaType::fromType<QString>())
        return {};
    const QString text = value.toString();
    const qsizetype comma = text.indexOf(u',');
    if (!text.startsWith(QLatin1String("data:image/")) || comma < 0 || !text.left(comma).endsWith(QLatin1String(";base64")))
        return {};
    return QByteArray::fromBase64(QStringView(text).mid(comma + 1).toLatin1());
}

} // namespace

void AvatarImage::setImageData(const QVariant& value)
{
    const QByteArray data = pictureBytes(value);
    if (data == data_)
        return;
    const bool wasValid = valid();
    data_ = data;
    image_ = QImage();
    if (!data_.isEmpty()) {
        // A photo comes from an address book: read it with the reader's size limits, and keep
        // nothing of a picture that does not decode.
        QBuffer buffer(&data_);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        image_ = reader.read();
    }
    emit imageDataChanged();
    if (valid() != wasValid)
        emit validChanged();
    update();
}

void AvatarImage::paint(QPainter* painter)
{
    if (image_.isNull())
        return;
    const QRectF target = boundingRect();
    // Scaled to fill: the picture's middle, as large as the circle needs.
    const QSizeF scaled = QSizeF(image_.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF source((scaled.width() - target.width()) / 2 * image_.width() / scaled.width(),
                        (scaled.height() - target.height()) / 2 * image_.height() / scaled.height(),
                        target.width() * image_.width() / scaled.width(), target.height() * image_.height() / scaled.height());
    QPainterPath circle;
    circle.addEllipse(target);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    painter->drawImage(target, image_, source);
}

} // namespace rz
