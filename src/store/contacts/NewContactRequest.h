#pragma once

#include <QString>
#include <QUuid>

namespace rz {

// A one-shot request to open the new-contact form with a number filled in. Every request has
// its own id, so asking twice for the same number opens the form twice.
struct NewContactRequest {
    explicit NewContactRequest(QString number)
        : phone(std::move(number))
    {
    }
    QUuid id = QUuid::createUuid();
    QString phone;
};

} // namespace rz
