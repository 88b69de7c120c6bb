/*
 * Runs one login test at a time and publishes its state and text. start() raises testing, clears
 * the last result and gives the sync a callback, which stores the text, lowers testing and then
 * lets an enabled sync fetch.
 */
#include "ui/settings/RouterConnectionTest.h"

#include "router/FritzBoxSync.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

RouterConnectionTest::RouterConnectionTest(QObject* parent)
    : QObject(parent)
    , router_(SharedObjects::get().fritzBox)
{
}

void RouterConnectionTest::setRouter(FritzBoxSync* router)
{
    router_ = router;
}

// The verdict rests on the opening words of the text, so a rewording of the success message has to
// keep them.
bool RouterConnectionTest::isSuccess(const QString& result)
{
    return result.startsWith(QStringLiteral("Verbindung klappt"));
}

void RouterConnectionTest::start()
{
    if (testing_ || !router_)
        return;
    testing_ = true;
    emit testingChanged();
    setResult(false, QString());
    QPointer<RouterConnectionTest> self(this);
    QPointer<FritzBoxSync> router(router_);
    router_->testConnection([self, router](const QString& result) {
        if (self) {
            // The result is set before testing falls, so a listener to testingChanged already
            // finds the new text.
            self->setResult(true, result);
            self->testing_ = false;
            emit self->testingChanged();
        }
        // The fetch follows the test also when the page has gone meanwhile.
        if (router && router->enabled())
            router->refresh();
    });
}

void RouterConnectionTest::setResult(bool has, const QString& text)
{
    if (hasResult_ == has && result_ == text)
        return;
    hasResult_ = has;
    result_ = text;
    emit resultChanged();
}

} // namespace rz
