#include "ui/setup/RouterDataTest.h"

#include "router/FritzBoxSync.h"
#include "store/records/Blanks.h"
#include "ui/settings/RouterConnectionTest.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

RouterDataTest::RouterDataTest(QObject* parent)
    : QObject(parent)
    , router_(SharedObjects::get().fritzBox)
{
}

void RouterDataTest::setRouter(FritzBoxSync* router)
{
    router_ = router;
}

bool RouterDataTest::succeeded() const
{
    return hasResult_ && RouterConnectionTest::isSuccess(result_);
}

void RouterDataTest::start(const QString& suggestedUser, const QString& suggestedPassword)
{
    if (testing_ || !router_)
        return;
    // What the sync holds wins; a user name of blanks counts as given, an address of blanks
    // does not (the sync uses addresses trimmed).
    const bool userGiven = !router_->username().isEmpty();
    const bool passwordGiven = !router_->password().isEmpty();
    const bool hostGiven = !Blanks::trim(router_->host()).isEmpty();
    const QString user = userGiven ? router_->username() : suggestedUser;
    const QString password = passwordGiven ? router_->password() : suggestedPassword;
    const QString host = router_->effectiveHost();

    testing_ = true;
    emit testingChanged();
    QPointer<RouterDataTest> self(this);
    QPointer<FritzBoxSync> router(router_);
    router_->testLogin(host, user, password,
                      [self, router, user, password, host, userGiven, passwordGiven, hostGiven](const QString& result) {
        // Kept only once the router took the login, and only where nothing was entered
        // meanwhile either: what the user typed is never overwritten.
        if (router && RouterConnectionTest::isSuccess(result)) {
            if (!userGiven && router->username().isEmpty())
                router->setUsername(user);
            if (!passwordGiven && router->password().isEmpty())
                router->setPassword(password);
            if (!hostGiven && Blanks::trim(router->host()).isEmpty())
                router->setHost(host);
            if (!router->enabled())
                router->setEnabled(true);
            router->refresh();
        }
        if (self) {
            self->result_ = result;
            self->hasResult_ = true;
            self->testing_ = false;
            emit self->resultChanged();
            emit self->testingChanged();
        }
    });
}

} // namespace rz
