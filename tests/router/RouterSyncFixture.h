#pragma once

#include "platform/desktop/Preferences.h"
#include "platform/engine/VirtualTime.h"
#include "router/FritzBoxSync.h"
#include "router/RouterPhone.h"
#include "router/TR064TestServer.h"
#include "store/PhoneStore.h"
#include "support/TempDir.h"
#include "support/qt/XdgSandbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace rz::test {

// The phone controller as the router sync sees it: a registrar the test sets, and the
// notices it was asked to show.
class FakeRouterPhone : public RouterPhone {
public:
    struct Notice {
        QString title;
        QString number;
        QString tamName;
        bool operator==(const Notice&) const = default;
    };

    QString registrar() const override { return registrar_; }
    void setRegistrar(const QString& registrar)
    {
        registrar_ = registrar;
        emit registrarChanged();
    }
    void notifyBoxMessage(const QString& title, const QString& number, const QString& tamName) override
    {
        notices.append({title, number, tamName});
    }

    QList<Notice> notices;

private:
    QString registrar_;
};

// The router's documents as it writes them.
struct RouterDocuments {
    struct Number {
        QString number;
        QString type;
    };
    struct Person {
        QString name;
        QString uniqueId;
        QList<Number> numbers;
    };
    struct Call {
        QString id;
        int type = 1;
        QString number;
        QString name;
        QString date;  // "dd.MM.yy HH:mm"
        QString duration = QStringLiteral("0:01");
    };
    struct Message {
        int index = 0;
        QString number;
        QString name;
        QString date;
        bool isNew = true;
        QString path;
    };
    struct Machine {
        int index = 0;
        QString name;
    };

    static QByteArray phonebook(const QList<Person>& people);
    static QByteArray callList(const QList<Call>& calls);
    static QByteArray messageList(const QList<Message>& messages);
    static QString tamList(const QList<Machine>& machines);
    // A small valid telephone WAV file (RIFF, WAVE, format and data chunks).
    static QByteArray wav(int samples = 800);
};

// A router sync as the application makes it, on temporary XDG folders with its own
// preference file, a keyring in memory and its timer in virtual time, talking to a router of
// our own: the TR-064 port and the web interface, both on 127.0.0.1 with free ports, SOAP
// behind a digest login. A real store on the same folders is attached by attach().
class RouterSyncTest : public ::testing::Test {
protected:
    RouterSyncTest();
    ~RouterSyncTest() override;

    // A new sync on the fixture's preferences (ending the one before); switched on, with the
    // router's address and the password in the keyring unless the test changed them.
    FritzBoxSync& start(bool showcase = false);
    // Attaches the store (made on first use) and the phone; the first attach syncs.
    void attach();
    PhoneStore& store();

    // Waits until the next cycle has ended (the one running, or the next to start).
    bool waitForSync();
    // refresh() and waitForSync().
    bool syncNow();
    // Runs the event loop until `done` holds (at most a few seconds).
    static bool until(const std::function<bool()>& done);
    // Runs the event loop for a short while, for what should not happen.
    static void settle();

    // --- The router's script.
    void servePhonebooks(const QString& list, const QList<QByteArray>& books);
    void serveCallList(const QByteArray& document);
    // Machines and their message lists; each list's address carries "sid=<sessionId>".
    void serveMessages(const QList<RouterDocuments::Machine>& machines, const QList<QByteArray>& lists,
                       const QString& sessionId = QStringLiteral("tamsid"));
    // Every source of the router answered with an empty list.
    void serveNothing();

    // The SOAP requests for an action that passed the login.
    QList<TR064TestServer::Request> calls(const QString& action) const;
    QList<TR064TestServer::Request> gets(const TR064TestServer& server, const QString& path) const;

    static const QString onTel;
    static const QString tamService;
    static const QString deviceConfig;
    static const QString contactPath;
    static const QString tamPath;
    static const QString configPath;

    XdgSandbox xdg;
    TempDir temporary{"rz-router-sync-tmp"};
    TR064TestServer router;  // the TR-064 port
    TR064TestServer web;     // the web interface
    std::unique_ptr<Preferences> preferences;
    QString keyring = QStringLiteral("geheim");
    int keyringWrites = 0;
    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<SerialQueue> mainQueue = time->makeQueue("reziziriza.main");
    TimePoint clock = TimePoint::fromUnix(1'710'406'800);  // 14 March 2024, 10:00 CET
    FakeRouterPhone phone;
    int cycles = 0;  // sync cycles ended so far

    std::unique_ptr<PhoneStore> store_;
    std::unique_ptr<FritzBoxSync> sync;
};

} // namespace rz::test
