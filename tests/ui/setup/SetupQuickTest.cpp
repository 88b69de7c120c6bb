// The setup wizard's views on the test instances of the shared objects: the controller's
// account and registration are the real ones, its SIP client reaches only 127.0.0.1; the
// router sync talks to a router of our own there (the TR-064 test server) and keeps its
// password in a keyring that counts its writes.
#include "platform/desktop/Preferences.h"
#include "router/RouterSyncFixture.h"
#include "router/TR064TestServer.h"
#include "store/showcase/Showcase.h"
#include "support/ui/SharedObjectsSetup.h"

#include <QDesktopServices>
#include <QJsonValue>
#include <QUrl>

#include <QtQuickTest>

namespace rz::test {

namespace {

using Reply = TR064TestServer::Reply;

const QString onTel = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_OnTel:1");
const QString tamService = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_TAM:1");
const QString contactPath = QStringLiteral("/upnp/control/x_contact");
const QString tamPath = QStringLiteral("/upnp/control/x_tam");

} // namespace

class SetupWizardSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    ~SetupWizardSetup() override
    {
        if (handling_) {
            QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
            QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        }
    }

    // A preference of the whole program (Showcase::defaults()); null removes it.
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value)
    {
        if (value.isNull())
            Showcase::defaults().remove(key);
        else
            Showcase::defaults().setValue(key, QJsonValue::fromVariant(value));
    }
    Q_INVOKABLE QVariant preference(const QString& key) const { return Showcase::defaults().value(key).toVariant(); }

    // The addresses handed to the desktop's URL handler (http and https), in order; the
    // handler is this set-up, so no browser starts.
    Q_INVOKABLE QStringList openedUrls()
    {
        if (!handling_) {
            QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
            QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
            handling_ = true;
        }
        return opened_;
    }

    // The router takes this login only (digest); at first none.
    Q_INVOKABLE void acceptRouterLogin(const QString& user, const QString& password)
    {
        router_->requireDigest(user, password);
    }
    Q_INVOKABLE QString routerKeyring() const { return routerKeyring_; }
    // How often the router sync wrote its password to its keyring.
    Q_INVOKABLE int routerPasswordWrites() const { return routerPasswordWrites_; }

public slots:
    void openUrl(const QUrl& url) { opened_.append(url.toString()); }

protected:
    void prepareRouter(FritzBoxSync::Environment& environment) override
    {
        router_ = std::make_unique<TR064TestServer>();
        router_->requireDigest(QStringLiteral("niemand"), QStringLiteral("nichts"));
        serveRouter();
        environment.clientOptions.soapPort = router_->port();
        environment.clientOptions.webPort = router_->port();
        environment.clientOptions.idleTimeout = std::chrono::seconds(3);
        environment.clientOptions.transferTimeout = std::chrono::seconds(10);
        environment.loadPassword = [this] { return routerKeyring_; };
        environment.savePassword = [this](const QString& password) {
            routerKeyring_ = password;
            ++routerPasswordWrites_;
        };
    }
    void sharedObjectsMade() override
    {
        // As the main window wires it: the sync publishes the phone books to the store.
        fritzBox().attach(&store(), nullptr);
    }

private:
    // One phone book with one entry, an empty call list and an answering machine without
    // messages.
    void serveRouter()
    {
        TR064TestServer& r = *router_;
        r.onAction(contactPath, QStringLiteral("GetPhonebookList"),
                   Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {{QStringLiteral("NewPhonebookList"), QStringLiteral("0")}}));
        r.onAction(contactPath, QStringLiteral("GetPhonebook"), [&r](const TR064TestServer::Request&) {
            return Reply::soap(QStringLiteral("GetPhonebook"), onTel,
                               {{QStringLiteral("NewPhonebookName"), QStringLiteral("Telefonbuch")},
                                {QStringLiteral("NewPhonebookURL"), r.url(QStringLiteral("/phonebook.lua?pbid=0"))}});
        });
        r.onGet(QStringLiteral("/phonebook.lua"),
                Reply::document(RouterDocuments::phonebook(
                    {{QStringLiteral("Bäckerei Sommer"), QStringLiteral("11"), {{QStringLiteral("030 4455667"), QStringLiteral("work")}}}})));
        r.onAction(contactPath, QStringLiteral("GetCallList"), [&r](const TR064TestServer::Request&) {
            return Reply::soap(QStringLiteral("GetCallList"), onTel,
                               {{QStringLiteral("NewCallListURL"), r.url(QStringLiteral("/calllist.lua?sid=clsid"))}});
        });
        r.onGet(QStringLiteral("/calllist.lua"), Reply::document(RouterDocuments::callList({})));
        r.onAction(tamPath, QStringLiteral("GetList"),
                   Reply::soap(QStringLiteral("GetList"), tamService,
                               {{QStringLiteral("NewTAMList"), RouterDocuments::tamList({{0, QStringLiteral("Anrufbeantworter 1")}})}}));
        r.onAction(tamPath, QStringLiteral("GetMessageList"), [&r](const TR064TestServer::Request&) {
            return Reply::soap(QStringLiteral("GetMessageList"), tamService,
                               {{QStringLiteral("NewURL"), r.url(QStringLiteral("/tamcalllist.lua?sid=tamsid&tamindex=0"))}});
        });
        r.onGet(QStringLiteral("/tamcalllist.lua"), Reply::document(RouterDocuments::messageList({})));
    }

    std::unique_ptr<TR064TestServer> router_;
    QString routerKeyring_;
    int routerPasswordWrites_ = 0;
    QStringList opened_;
    bool handling_ = false;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_setup, rz::test::SetupWizardSetup)

#include "SetupQuickTest.moc"
