#pragma once

#include "store/contacts/AppleContacts.h"

#include <QTimer>

#include <mutex>
#include <vector>

namespace rz::test {

// The system contacts as a test wants them: access granted, no cards, and every write kept
// (the contact, the card it was linked to, the number before the edit). A write succeeds with
// a new card "karte-<n>", or fails with `failure` while that is set. Thread-safe, as the
// store writes from background tasks.
class RecordingSystemContacts : public AppleContacts {
public:
    struct Write {
        Contact contact;
        std::optional<QString> linkedIdentifier;
        std::optional<QString> previousPhone;
    };

    Status status() const override { return Status::authorized; }
    void requestAccess(QObject* context, std::function<void(bool)> completion) const override
    {
        QTimer::singleShot(0, context, [completion] { completion(true); });
    }
    Loaded loadAll() const override { return {}; }
    SaveResult save(const Contact& contact, const std::optional<QString>& linkedIdentifier,
                    const std::optional<QString>& previousPhone) const override
    {
        std::lock_guard lock(mutex_);
        writes_.push_back({contact, linkedIdentifier, previousPhone});
        if (!failure_.isEmpty())
            return {std::nullopt, failure_};
        return {SaveOutcome{SaveOutcome::Kind::created, QStringLiteral("karte-%1").arg(writes_.size())}, {}};
    }

    std::vector<Write> writes() const
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    void setFailure(const QString& failure)
    {
        std::lock_guard lock(mutex_);
        failure_ = failure;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Write> writes_;
    QString failure_;
};

} // namespace rz::test
