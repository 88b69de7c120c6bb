#pragma once

#include "store/account/SIPAccountObject.h"
#include "ui/setup/RouterDataTest.h"
#include "ui/setup/RouterKind.h"
#include "ui/setup/SetupStep.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

class Preferences;

// The setup wizard's page state and everything it decides: the step on screen and the
// history of forward moves, the router kind (the preference "setupRouter") and the path it
// steers, the progress text, the footer's buttons, the guide ticks, the proposed user names
// and passwords, the account's preparation before the credentials step, and the end, which
// notes "setupCompleted" before it tells the window. SetupWizardView only shows it.
//
// Made afresh each time the wizard is shown: it starts at the welcome step with an empty
// history, no ticks and new passwords, with the router kind of the last choice.
class SetupWizard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rz::SetupStepEnum::Value step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stepChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(QString routerRaw READ routerRaw NOTIFY routerChanged)
    Q_PROPERTY(rz::RouterKindEnum::Value routerKind READ routerKind NOTIFY routerChanged)
    Q_PROPERTY(QString routerTitle READ routerTitle NOTIFY routerChanged)
    Q_PROPERTY(bool showsFritzDataStep READ showsFritzDataStep NOTIFY routerChanged)
    Q_PROPERTY(QStringList checked READ checked NOTIFY checkedChanged)
    Q_PROPERTY(QString suggestedUser READ suggestedUser CONSTANT)
    Q_PROPERTY(QString suggestedPassword READ suggestedPassword WRITE setSuggestedPassword NOTIFY suggestedPasswordChanged)
    Q_PROPERTY(QString suggestedBoxUser READ suggestedBoxUser CONSTANT)
    Q_PROPERTY(QString suggestedBoxPassword READ suggestedBoxPassword WRITE setSuggestedBoxPassword NOTIFY suggestedBoxPasswordChanged)
    Q_PROPERTY(bool testStarted READ testStarted NOTIFY testStartedChanged)
    // The router-data step's test, whose result lives as long as the wizard.
    Q_PROPERTY(rz::RouterDataTest* boxTest READ boxTest CONSTANT)
    Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY showPasswordChanged)
    // The line's account, which the credentials step edits and prepareCredentials fills in.
    Q_PROPERTY(rz::SIPAccountObject* account READ account WRITE setAccount NOTIFY accountChanged)
    // What the footer's labels follow: the line is registered, the router data are on.
    Q_PROPERTY(bool registered READ registered WRITE setRegistered NOTIFY footerChanged)
    Q_PROPERTY(bool routerDataEnabled READ routerDataEnabled WRITE setRouterDataEnabled NOTIFY footerChanged)
    // The footer's buttons left to right: maps of label, symbol, prominent, isDefault (Return
    // triggers it) and action ("next", "router", "testCall", "done"); run one with trigger().
    Q_PROPERTY(QVariantList footerButtons READ footerButtons NOTIFY footerChanged)
    // The routers' names in their home networks (prompts, hints, the pages the login opens).
    Q_PROPERTY(QString fritzBoxHost READ fritzBoxHost CONSTANT)
    Q_PROPERTY(QString speedportHost READ speedportHost CONSTANT)

public:
    // The program's preferences: "setupCompleted" goes to `defaults`, "setupRouter" to the
    // standard store, which is the same one outside the presentation mode.
    SetupWizard(Preferences& defaults, Preferences& standard, QObject* parent = nullptr);
    explicit SetupWizard(QObject* parent = nullptr);

    static QString routerKey();  // "setupRouter"

    SetupStep step() const { return step_; }
    const QList<SetupStep>& history() const { return history_; }
    bool canGoBack() const { return !history_.isEmpty(); }
    QList<SetupStep> mainPath() const;
    QString progressText() const;

    QString routerRaw() const;
    RouterKind routerKind() const;
    QString routerTitle() const;
    bool showsFritzDataStep() const;

    QStringList checked() const;
    QString suggestedUser() const { return QStringLiteral("reziziriza"); }
    QString suggestedPassword() const { return suggestedPassword_; }
    void setSuggestedPassword(const QString& password);
    QString suggestedBoxUser() const { return QStringLiteral("tamberdaten"); }
    QString suggestedBoxPassword() const { return suggestedBoxPassword_; }
    void setSuggestedBoxPassword(const QString& password);
    bool testStarted() const { return testStarted_; }
    RouterDataTest* boxTest() const { return boxTest_; }
    bool showPassword() const { return showPassword_; }
    void setShowPassword(bool show);

    SIPAccountObject* account() const { return account_.data(); }
    void setAccount(SIPAccountObject* account);
    bool registered() const { return registered_; }
    void setRegistered(bool registered);
    bool routerDataEnabled() const { return routerDataEnabled_; }
    void setRouterDataEnabled(bool enabled);
    QVariantList footerButtons() const;
    QString fritzBoxHost() const;
    QString speedportHost() const;

    // Navigation: forward to a step (the current one joins the history), back to the last
    // step left, the step after this one, and the router list's choice (stored, every tick
    // cleared, on to the kind's first step).
    Q_INVOKABLE void go(rz::SetupStepEnum::Value target);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void next();
    Q_INVOKABLE void choose(rz::RouterKindEnum::Value kind);
    // Runs a footer button's action.
    Q_INVOKABLE void trigger(const QString& action);
    // The router list marks the chosen kind once a kind was chosen in this wizard, however
    // the user came back to the list (by "Zurück" too, which takes the list off the history).
    Q_INVOKABLE bool isMarked(rz::RouterKindEnum::Value kind) const;

    // Guide ticks by key ("login-2").
    Q_INVOKABLE bool isTicked(const QString& key) const { return checked_.contains(key); }
    Q_INVOKABLE void toggleTick(const QString& key);

    // Fills in what the credentials step needs for the chosen kind; never overwrites what the
    // user entered.
    Q_INVOKABLE void prepareCredentials();
    // The connection test was started (the view runs it on the phone controller).
    Q_INVOKABLE void noteTestStarted();
    // Notes "setupCompleted", then emits finished.
    Q_INVOKABLE void finish(bool testCall);
    // The close confirmation's "Beenden": ends without noting anything.
    Q_INVOKABLE void quit();

    Q_INVOKABLE QString makePassword() const;
    // "Neues Kennwort": a fresh proposal for the IP phone (the account keeps its own).
    Q_INVOKABLE void renewSuggestedPassword();
    // Opens the chosen router's settings page through the desktop's URL handler (never a
    // shell); false when the kind has none.
    Q_INVOKABLE bool openRouterPage() const;
    Q_INVOKABLE QStringList fixes(const QString& message) const;
    Q_INVOKABLE QString routerKindTitle(rz::RouterKindEnum::Value kind) const;
    Q_INVOKABLE QString routerKindSubtitle(rz::RouterKindEnum::Value kind) const;
    Q_INVOKABLE QString routerKindSymbol(rz::RouterKindEnum::Value kind) const;
    Q_INVOKABLE QString routerKindColor(rz::RouterKindEnum::Value kind) const;
    Q_INVOKABLE QVariantList routerKinds() const;

signals:
    void stepChanged();
    void progressChanged();
    void routerChanged();
    void checkedChanged();
    void suggestedPasswordChanged();
    void suggestedBoxPasswordChanged();
    void testStartedChanged();
    void showPasswordChanged();
    void accountChanged();
    void footerChanged();
    // The wizard ends; true when the user wants a test call.
    void finished(bool testCall);

private:
    void moveTo(SetupStep step);

    Preferences& defaults_;
    Preferences& standard_;
    SetupStep step_ = SetupStep::welcome;
    QList<SetupStep> history_;
    QSet<QString> checked_;
    bool choseInThisRun_ = false;
    QString suggestedPassword_;
    QString suggestedBoxPassword_;
    bool testStarted_ = false;
    RouterDataTest* boxTest_ = nullptr;
    bool showPassword_ = false;
    QPointer<SIPAccountObject> account_;
    bool registered_ = false;
    bool routerDataEnabled_ = false;
};

} // namespace rz
