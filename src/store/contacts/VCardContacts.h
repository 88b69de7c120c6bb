#pragma once

#include "platform/desktop/VCardFolder.h"
#include "store/contacts/AppleContacts.h"

namespace rz {

// The system contacts kept as a vCard folder. Access maps to the folder: usable is
// authorised, missing is not yet asked (asking creates it), anything else is denied.
class VCardContacts final : public AppleContacts {
public:
    explicit VCardContacts(QString folder);

    const VCardFolder& folder() const { return folder_; }

    Status status() const override;
    void requestAccess(QObject* context, std::function<void(bool granted)> completion) const override;
    // Cards in the order of family name, then given name (ignoring case), one row per
    // number that is not blank; pictures only of cards with numbers.
    Loaded loadAll() const override;
    SaveResult save(const Contact& contact, const std::optional<QString>& linkedIdentifier,
                    const std::optional<QString>& previousPhone) const override;

private:
    VCardFolder folder_;
};

} // namespace rz
