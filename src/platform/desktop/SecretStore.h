#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace rz {

// Generic secrets in the user's keyring (the Secret Service, through QtKeychain), each
// named by a service and an account. Nothing is ever kept in a plain file: when no keyring
// answers, the call fails.
//
// QtKeychain works with asynchronous jobs, while the callers (the keychain items of the
// store) are synchronous by design and run on the main thread. The jobs therefore run one
// after another on a thread of their own with its own event loop, and the caller waits for
// the answer without running a nested event loop, so no other main-thread code can slip in
// meanwhile. A keyring answers within milliseconds; only an unlock prompt takes longer, and
// then the caller waits as long as the user needs, up to waitBound(), as a locked keychain
// would block it on other systems too. After that bound the call gives up (status failed)
// and the late answer is dropped.
class SecretStore {
public:
    enum class Status { ok, notFound, failed };
    struct Reply {
        Status status = Status::failed;
        QByteArray secret;  // read: the stored bytes as they are
        QString problem;    // failed: what went wrong; never contains the secret
    };

    static Reply read(const QString& service, const QString& account);
    // Creates the item, or replaces the secret of the existing one in place, so a failed
    // write never leaves the item missing.
    static Reply write(const QString& service, const QString& account, const QString& secret);
    // Removing an item that is not there is no error.
    static Reply remove(const QString& service, const QString& account);

    static std::chrono::milliseconds waitBound() { return std::chrono::seconds(30); }
};

} // namespace rz
