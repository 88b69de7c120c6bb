/*
 * Makes the asynchronous keychain jobs look like blocking calls. Each read, write or remove goes
 * through run, which queues a job on one dedicated thread and waits, up to a bound, for its reply.
 * Caller and job share a Pending record, so either may finish with it first. The thread is created
 * on first use and needs an application object; without one, calls fail at once.
 */
#include "platform/desktop/SecretStore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace rz {

namespace {

// The thread that runs every keychain job. It lives until the application object goes away;
// jobs queue there in the order they were asked for, so a write is done before a later read.
class KeychainThread {
public:
    static KeychainThread* instance()
    {
        static std::mutex mutex;
        // Calls may come from several threads; the lock keeps two first callers from each creating
        // a thread.
        std::lock_guard lock(mutex);
        if (!current_ && QCoreApplication::instance()) {
            current_ = new KeychainThread;
            qAddPostRoutine(&KeychainThread::shutDown);
        }
        return current_;
    }

    QObject* context() { return context_; }

private:
    KeychainThread()
    {
        thread_.setObjectName(QStringLiteral("reziziriza.keychain"));
        // Work queued to this object runs on the thread it lives on, which is how run gets its
        // jobs there.
        context_->moveToThread(&thread_);
        // Destroyed on its own thread as that thread ends, with the jobs still parented there.
        QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
        thread_.start();
    }

    static void shutDown()
    {
        KeychainThread* self = current_;
        current_ = nullptr;
        if (!self)
            return;
        self->thread_.quit();
        // A job stuck behind an unanswered prompt must not hold the process at exit: the
        // thread is then left to the end of the process instead of being destroyed running.
        if (self->thread_.wait(2000))
            delete self;
    }

    static inline KeychainThread* current_ = nullptr;
    QThread thread_;
    QObject* context_ = new QObject;
};

// The meeting point of a waiting caller and its job. The mutex guards both the flag and the reply.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    SecretStore::Reply reply;
};

enum class Kind { read, write, remove };

QString describe(QKeychain::Error error, const QString& detail)
{
    switch (error) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("Der Zugriff auf den Schlüsselbund wurde abgelehnt.");
    case QKeychain::AccessDenied:
        return QStringLiteral("Kein Zugriff auf den Schlüsselbund (%1).").arg(detail);
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("Kein Schlüsselbund verfügbar.");
    default:
        return QStringLiteral("Der Schlüsselbund hat nicht geantwortet (%1).").arg(detail);
    }
}

// Blocks the calling thread until the reply or the time limit. It must not be called on the
// keychain thread, which would then wait for a job that only it can run.
SecretStore::Reply run(Kind kind, const QString& service, const QString& account, const QString& secret)
{
    KeychainThread* thread = KeychainThread::instance();
    if (!thread)
        return {SecretStore::Status::failed, {}, QStringLiteral("Der Schlüsselbund ist ohne laufendes Programm nicht erreichbar.")};

    auto pending = std::make_shared<Pending>();
    // The lambda holds copies of the strings and a share of the record, because after a timeout
    // the caller is gone while the job may still be queued or running.
    QMetaObject::invokeMethod(
        thread->context(),
        [pending, kind, service, account, secret] {
            QKeychain::Job* job = nullptr;
            if (kind == Kind::read) {
                job = new QKeychain::ReadPasswordJob(service);
            } else if (kind == Kind::write) {
                auto* write = new QKeychain::WritePasswordJob(service);
                write->setTextData(secret);
                job = write;
            } else {
                job = new QKeychain::DeletePasswordJob(service);
            }
            job->setKey(account);
            // Never a plain settings file in place of the keyring.
            job->setInsecureFallback(false);
            // The job deletes itself after finishing, so the handler takes what it needs from it
            // while it runs.
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job, [pending, kind](QKeychain::Job* finished) {
                SecretStore::Reply reply;
                QKeychain::Error error = finished->error();
                if (error == QKeychain::NoError) {
                    reply.status = SecretStore::Status::ok;
                    // The cast succeeds for a read job alone; replies to writes and removals carry
                    // no secret.
                    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                        reply.secret = read->binaryData();
                } else if (error == QKeychain::EntryNotFound) {
                    // Removing an entry that does not exist counts as success, since the wanted
                    // state is reached; a read of the same entry reports notFound.
                    reply.status = kind == Kind::remove ? SecretStore::Status::ok : SecretStore::Status::notFound;
                } else {
                    reply.problem = describe(error, finished->errorString());
                }
                // The flag changes under the mutex, so the waiter cannot miss the wake-up between
                // testing it and going to sleep.
                std::lock_guard lock(pending->mutex);
                pending->reply = std::move(reply);
                pending->finished = true;
                pending->done.notify_all();
            });
            job->start();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(pending->mutex);
    // The predicate covers a job that finished before the wait began as well as spurious wake-ups.
    // Running out of time does not cancel the job: a write reported as failed here can still reach
    // the keyring later.
    if (!pending->done.wait_for(lock, SecretStore::waitBound(), [&] { return pending->finished; }))
        return {SecretStore::Status::failed, {}, QStringLiteral("Der Schlüsselbund hat nicht rechtzeitig geantwortet.")};
    // Copied while the lock is still held.
    return pending->reply;
}

} // namespace

SecretStore::Reply SecretStore::read(const QString& service, const QString& account)
{
    return run(Kind::read, service, account, {});
}

SecretStore::Reply SecretStore::write(const QString& service, const QString& account, const QString& secret)
{
    return run(Kind::write, service, account, secret);
}

SecretStore::Reply SecretStore::remove(const QString& service, const QString& account)
{
    return run(Kind::remove, service, account, {});
}

} // namespace rz
