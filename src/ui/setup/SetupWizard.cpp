/*
 * Drives the setup wizard as a state machine: the current step, a history for going back, and the
 * router kind, which is read from the settings whenever it is needed. The kind decides which steps
 * belong to the path, and so the progress text and the targets of next(). Footer buttons carry
 * action names that come back through trigger(). Moves forward go through go(), which records the
 * step being left, and moveTo() announces the change. The account is filled in on the way to the
 * credentials step, and the wizard ends with finished().
 */
#include "ui/setup/SetupWizard.h"

#include "app/SetupRule.h"
#include "platform/desktop/Preferences.h"
#include "store/account/SIPAccountObject.h"
#include "store/records/Blanks.h"
#include "store/showcase/Showcase.h"
#include "ui/setup/ConnectionFixes.h"
#include "ui/setup/RouterKinds.h"
#include "ui/setup/SetupPassword.h"

#include <QDesktopServices>
#include <QVariantMap>

#include <algorithm>

namespace rz {

namespace {

// The action must be one of the names trigger() knows, since any other is ignored there.
QVariantMap button(const QString& label, const QString& symbol, bool prominent, bool isDefault, const QString& action)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("prominent"), prominent},
            {QStringLiteral("isDefault"), isDefault},
            {QStringLiteral("action"), action}};
}

} // namespace

// Both preference stores are held by reference and have to outlive the wizard. The two passwords
// are drawn separately and once per wizard, so a proposal stays the same while the user moves back
// and forth until it is set or renewed.
SetupWizard::SetupWizard(Preferences& defaults, Preferences& standard, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , standard_(standard)
    , suggestedPassword_(SetupPassword::make())
    , suggestedBoxPassword_(SetupPassword::make())
    , boxTest_(new RouterDataTest(this))
{
}

SetupWizard::SetupWizard(QObject* parent)
    : SetupWizard(Showcase::defaults(), Showcase::standardDefaults(), parent)
{
}

QString SetupWizard::routerKey()
{
    return QStringLiteral("setupRouter");
}

QList<SetupStep> SetupWizard::mainPath() const
{
    // Built anew at each call, as the kind can change on the way: nine steps for the FRITZ!Box,
    // eight for the Speedport (no router data) and seven for the other kinds (no login either).
    QList<SetupStep> path{SetupStep::welcome, SetupStep::requirements, SetupStep::router};
    const RouterKind kind = routerKind();
    if (kind == RouterKind::fritzbox || kind == RouterKind::speedport)
        path.append(SetupStep::login);
    path.append({SetupStep::createPhone, SetupStep::credentials, SetupStep::permissions});
    if (showsFritzDataStep())
        path.append(SetupStep::fritzData);
    path.append(SetupStep::done);
    return path;
}

QString SetupWizard::progressText() const
{
    const QList<SetupStep> path = mainPath();
    const qsizetype at = path.indexOf(step_);
    // Steps beside the path, the router help and the unsupported notice, have no number and show
    // no progress. With the FRITZ!Box, the credentials step is at index 5 and reads "Schritt 6 von
    // 9".
    if (at < 0)
        return {};
    return QStringLiteral("Schritt %1 von %2").arg(at + 1).arg(path.size());
}

QString SetupWizard::routerRaw() const
{
    // The fallback covers a setting that was never stored; a stored value that names no kind is
    // returned as it is, and only routerKind() turns it into the FRITZ!Box.
    return standard_.stringValue(routerKey()).value_or(QStringLiteral("fritzbox"));
}

RouterKind SetupWizard::routerKind() const
{
    return RouterKinds::chosen(routerRaw());
}

QString SetupWizard::routerTitle() const
{
    return RouterKinds::title(routerKind());
}

bool SetupWizard::showsFritzDataStep() const
{
    return routerKind() == RouterKind::fritzbox;
}

QStringList SetupWizard::checked() const
{
    QStringList keys(checked_.begin(), checked_.end());
    // Sorted so that the same ticks give the same list, whatever order they were set in.
    keys.sort();
    return keys;
}

void SetupWizard::setSuggestedPassword(const QString& password)
{
    if (password == suggestedPassword_)
        return;
    suggestedPassword_ = password;
    emit suggestedPasswordChanged();
}

void SetupWizard::setSuggestedBoxPassword(const QString& password)
{
    if (password == suggestedBoxPassword_)
        return;
    suggestedBoxPassword_ = password;
    emit suggestedBoxPasswordChanged();
}

void SetupWizard::setShowPassword(bool show)
{
    if (show == showPassword_)
        return;
    showPassword_ = show;
    emit showPasswordChanged();
}

void SetupWizard::setAccount(SIPAccountObject* account)
{
    if (account == account_)
        return;
    account_ = account;
    emit accountChanged();
}

void SetupWizard::setRegistered(bool registered)
{
    if (registered == registered_)
        return;
    registered_ = registered;
    // Only the credentials button depends on this flag, changing from "Überspringen" to "Weiter",
    // so the footer is announced and not the step.
    emit footerChanged();
}

void SetupWizard::setRouterDataEnabled(bool enabled)
{
    if (enabled == routerDataEnabled_)
        return;
    routerDataEnabled_ = enabled;
    emit footerChanged();
}

QVariantList SetupWizard::footerButtons() const
{
    const QString on = QStringLiteral("chevron.right");
    const QString weiter = QStringLiteral("Weiter");
    const QString skip = QStringLiteral("Überspringen");
    switch (step_) {
    case SetupStep::welcome: return {button(QStringLiteral("Los geht’s"), on, true, true, QStringLiteral("next"))};
    case SetupStep::requirements:
    case SetupStep::login:
    case SetupStep::createPhone:
    case SetupStep::permissions: return {button(weiter, on, true, true, QStringLiteral("next"))};
    // No button here, because the step is left by picking a router, which goes through choose().
    case SetupStep::router: return {};
    case SetupStep::routerHelp: return {button(QStringLiteral("Zur Auswahl"), {}, true, false, QStringLiteral("router"))};
    case SetupStep::unsupported:
        return {button(QStringLiteral("Anderen Router wählen"), {}, true, false, QStringLiteral("router"))};
    // Both labels trigger the same action: a missing registration does not hold the user back.
    case SetupStep::credentials: return {button(registered_ ? weiter : skip, {}, true, true, QStringLiteral("next"))};
    case SetupStep::fritzData: return {button(routerDataEnabled_ ? weiter : skip, {}, true, false, QStringLiteral("next"))};
    case SetupStep::done:
        return {button(QStringLiteral("Probeanruf machen"), {}, false, false, QStringLiteral("testCall")),
                button(QStringLiteral("Fertig"), {}, true, true, QStringLiteral("done"))};
    }
    return {};
}

QString SetupWizard::fritzBoxHost() const
{
    return RouterKinds::fritzBoxHost();
}

QString SetupWizard::speedportHost() const
{
    return RouterKinds::speedportHost();
}

void SetupWizard::moveTo(SetupStep step)
{
    // Must be read before the step changes, or the comparison below would find no difference.
    // Going from the router step to its help turns "Schritt 3 von 9" into an empty text, which
    // counts as a change.
    const QString progress = progressText();
    step_ = step;
    emit stepChanged();
    emit footerChanged();
    if (progressText() != progress)
        emit progressChanged();
}

void SetupWizard::go(SetupStep target)
{
    // Every move forward is recorded, detours included, so going back retraces the steps actually
    // seen and not the main path.
    history_.append(step_);
    moveTo(target);
}

void SetupWizard::goBack()
{
    if (history_.isEmpty())
        return;
    // Uses moveTo() and not go(), which would put the step being left back on the history and make
    // two steps alternate forever.
    moveTo(history_.takeLast());
}

void SetupWizard::next()
{
    switch (step_) {
    case SetupStep::welcome: go(SetupStep::requirements); return;
    case SetupStep::requirements:
    case SetupStep::router:
    case SetupStep::routerHelp:
    // The help and the unsupported notice lead back to the choice, as their footer buttons do.
    case SetupStep::unsupported: go(SetupStep::router); return;
    case SetupStep::login: go(SetupStep::createPhone); return;
    case SetupStep::createPhone:
        // Comes before the move, so the account already holds its values when the credentials step
        // is announced.
        prepareCredentials();
        go(SetupStep::credentials);
        return;
    case SetupStep::credentials: go(SetupStep::permissions); return;
    case SetupStep::permissions: go(showsFritzDataStep() ? SetupStep::fritzData : SetupStep::done); return;
    case SetupStep::fritzData: go(SetupStep::done); return;
    case SetupStep::done: finish(false); return;
    }
}

void SetupWizard::choose(RouterKind kind)
{
    // Compared by the value in effect: choosing the FRITZ!Box when nothing was stored changes
    // "fritzbox" to "fritzbox" and sends no signal.
    const QString before = routerRaw();
    choseInThisRun_ = true;
    // Has to be stored before go(), because the progress text and the following steps are worked
    // out from the stored kind.
    standard_.setString(routerKey(), RouterKinds::raw(kind));
    if (routerRaw() != before) {
        emit routerChanged();
        emit progressChanged();
    }
    // Ticks are dropped with each choice, even when the same router is picked again.
    if (!checked_.isEmpty()) {
        checked_.clear();
        emit checkedChanged();
    }
    go(RouterKinds::firstStep(kind));
}

void SetupWizard::trigger(const QString& action)
{
    if (action == QLatin1String("next"))
        next();
    else if (action == QLatin1String("router"))
        go(SetupStep::router);
    else if (action == QLatin1String("testCall"))
        finish(true);
    else if (action == QLatin1String("done"))
        finish(false);
}

bool SetupWizard::isMarked(RouterKind kind) const
{
    // A kind stored in an earlier run, or the fallback, already steers the wizard but is not
    // marked until the user picks one in this run.
    return choseInThisRun_ && kind == routerKind();
}

void SetupWizard::toggleTick(const QString& key)
{
    // remove() reports whether the key was there, so a ticked key is taken out and a missing one
    // is put in.
    if (!checked_.remove(key))
        checked_.insert(key);
    emit checkedChanged();
}

void SetupWizard::prepareCredentials()
{
    if (!account_)
        return;
    const RouterKind kind = routerKind();
    const bool fritzBox = kind == RouterKind::fritzbox;
    const QString registrar = account_->registrar();
    const bool replace = Blanks::trim(registrar).isEmpty() || (!fritzBox && registrar == RouterKinds::fritzBoxHost());
    if (replace) {
        account_->setRegistrar(fritzBox                         ? RouterKinds::fritzBoxHost()
                               : kind == RouterKind::speedport ? RouterKinds::speedportHost()
                                                               : QString());
    }
    // User name and password are proposed for the FRITZ!Box alone; for other routers those fields
    // are left untouched.
    if (!fritzBox)
        return;
    if (account_->username().isEmpty())
        account_->setUsername(suggestedUser());
    // Only an empty field is filled, so coming through here again does not replace a password the
    // account already has.
    if (account_->password().isEmpty())
        account_->setPassword(suggestedPassword_);
}

void SetupWizard::noteTestStarted()
{
    // The flag is never reset here, so its signal is sent at most once per wizard.
    if (testStarted_)
        return;
    testStarted_ = true;
    emit testStartedChanged();
}

void SetupWizard::finish(bool testCall)
{
    // Marked before the signal, so whoever reacts to finished() already finds the setup completed.
    SetupRule::markCompleted(defaults_);
    emit finished(testCall);
}

void SetupWizard::quit()
{
    // Sends the same signal as finish(false) but does not mark the setup as completed; a receiver
    // cannot tell the two apart from the signal.
    emit finished(false);
}

QString SetupWizard::makePassword() const
{
    return SetupPassword::make();
}

void SetupWizard::renewSuggestedPassword()
{
    // Going through the setter announces the new value. An account that was already filled keeps
    // its old password, since only prepareCredentials() copies the proposal.
    setSuggestedPassword(SetupPassword::make());
}

bool SetupWizard::openRouterPage() const
{
    const QUrl page = RouterKinds::loginPage(routerKind());
    // Kinds without a settings page give an empty address, and the method returns false without
    // asking the desktop to open anything.
    return !page.isEmpty() && QDesktopServices::openUrl(page);
}

QStringList SetupWizard::fixes(const QString& message) const
{
    return ConnectionFixes::fixes(message, routerKind());
}

QString SetupWizard::routerKindTitle(RouterKind kind) const
{
    return RouterKinds::title(kind);
}

QString SetupWizard::routerKindSubtitle(RouterKind kind) const
{
    return RouterKinds::subtitle(kind);
}

QString SetupWizard::routerKindSymbol(RouterKind kind) const
{
    return RouterKinds::symbol(kind);
}

QString SetupWizard::routerKindColor(RouterKind kind) const
{
    return RouterKinds::colorName(kind);
}

QVariantList SetupWizard::routerKinds() const
{
    QVariantList kinds;
    // Each kind is passed as its enum number in the order of all(), so the FRITZ!Box is 0 and the
    // unknown kind 5.
    for (RouterKind kind : RouterKinds::all())
        kinds.append(int(kind));
    return kinds;
}

} // namespace rz
