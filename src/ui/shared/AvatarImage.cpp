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

void AvatarImage::setImageData(const QVariant& value)
{
    const QByteArray data = value.metaType() == QMetaType::fromType<QByteArray>() ? value.toByteArray() : QByteArray();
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
