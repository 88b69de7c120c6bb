#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqml.h>

namespace rz {

// A contact photo given as bytes (as a vCard carries it), scaled to fill the item and clipped
// to a circle. Bytes that are no picture leave `valid` false, and AvatarView shows the
// initials instead. Drawn with QPainter, so it works on every renderer.
class AvatarImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Bytes (a QByteArray or an ArrayBuffer) or a "data:image/…;base64,…" URL, as the contact
    // models' "photo" role gives them; anything else, or nothing, is no picture.
    Q_PROPERTY(QVariant imageData READ imageData WRITE setImageData NOTIFY imageDataChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)

public:
    explicit AvatarImage(QQuickItem* parent = nullptr);

    QVariant imageData() const { return data_; }
    void setImageData(const QVariant& data);
    bool valid() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void imageDataChanged();
    void validChanged();

private:
    QByteArray data_;
    QImage image_;
};

} // namespace rz
