// The wizard's navigation, paths and progress, the router choice, the account's preparation
// and its end, on a real store's account and real preference files.
#include "ui/setup/SetupWizard.h"
#include "ui/setup/RouterKinds.h"
#include "store/StoreFixture.h"
#include "store/account/SIPAccountObject.h"
#include "store/settings/StoreSettings.h"
#include "support/qt/QStringPrinting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace rz {
namespace setup_wizard_test {

using Step = SetupStep;

// Drives the setup wizard by the same calls its pages and footer use, then checks the step, the
// progress text, the stored router choice and the SIP account. The wizards of one test share the
// fixture's preferences, so a router stored by one is read by the next; loops that depend on a
// fresh start remove the key first. Tests that need an account get it from a real PhoneStore,
// built on first use, whose password saver appends to a list the test can count. The RouterKinds
// tests at the end use neither store nor wizard and pin down the raw values and login pages the
// wizard tests rely on.
class SetupWizardTest : public test::StoreTest {
protected:
    // Both arguments are the fixture's preferences, so what the wizard stores can be read back
    // through preferences(). A second call gives a wizard with an empty history that still sees
    // the router stored by the first.
    std::unique_ptr<SetupWizard> makeWizard()
    {
        auto wizard = std::make_unique<SetupWizard>(preferences(), preferences());
        return wizard;
    }

    // A missing key and a stored empty string both come back as an empty QString; a test that has
    // to tell them apart must ask preferences() itself.
    QString storedRouter() { return preferences().stringValue(SetupWizard::routerKey()).value_or(QString()); }

    // The account of a store whose keychain is a list the test reads.
    SIPAccountObject* account()
    {
        // The store is built once per test and kept. Account fields changed in one pass of a loop
        // are therefore still set in the next, so the loops set each field they depend on before
        // using it.
        if (!store) {
            PhoneStore::Environment environment;
            environment.directory = PhoneStore::directory(false);
            environment.preferences = &preferences();
            // Captures the fixture, not a copy of the clock, so the store sees a later change to
            // clock the next time it asks for the time.
            environment.now = [this] { return clock; };
            // Loading gives an empty password whatever was saved before, so vault is a pure record
            // of saves and never feeds back into the account. Saving reports success, so no test
            // here runs into a keychain error.
            environment.passwords = {[] { return QString(); },
                                     [this](const QString& password) {
                                         vault.append(password);
                                         return Keychain::SaveResult{true, {}};
                                     }};
            store = std::make_unique<PhoneStore>(std::move(environment));
        }
        return store->settings()->accountObject();
    }

    // The order of these two members matters. They are destroyed in reverse, so the store goes
    // first, while the list its save callback appends to still exists.
    QStringList vault;
    std::unique_ptr<PhoneStore> store;
};

TEST_F(SetupWizardTest, EachRouterKindWalksItsPathWithItsProgress)
{
    // The three paths differ in two places: the Speedport has no fritzData step (8 instead of 9),
    // and another PBX has neither login nor fritzData (7). The progress texts below take their
    // totals from these lengths.
    const struct {
        const char* raw;
        QList<Step> path;
    } cases[] = {
        {"fritzbox",
         {Step::welcome, Step::requirements, Step::router, Step::login, Step::createPhone, Step::credentials,
          Step::permissions, Step::fritzData, Step::done}},
        {"speedport",
         {Step::welcome, Step::requirements, Step::router, Step::login, Step::createPhone, Step::credentials,
          Step::permissions, Step::done}},
        {"otherPBX",
         {Step::welcome, Step::requirements, Step::router, Step::createPhone, Step::credentials, Step::permissions,
          Step::done}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // Without this, the new wizard would read the kind stored by the pass before. After the
        // Speedport pass it would open with a total of 8, and the check for 9 would fail.
        preferences().remove(SetupWizard::routerKey());
        auto wizard = makeWizard();
        EXPECT_EQ(wizard->progressText(), u"Schritt 1 von 9") << "a new wizard counts the FRITZ!Box path";
        wizard->next();
        wizard->next();
        ASSERT_EQ(wizard->step(), Step::router);
        // Choosing stores the raw value and moves on at once, from router at index 2 to index 3,
        // so the loop starts at 3. For the FRITZ!Box the first round expects login and "Schritt 4
        // von 9".
        wizard->choose(*RouterKinds::fromRaw(QString::fromLatin1(c.raw)));
        EXPECT_EQ(storedRouter(), QString::fromLatin1(c.raw));
        EXPECT_EQ(wizard->mainPath(), c.path);
        // The rest of the path by the footer's first button, each step with its number.
        for (qsizetype i = 3; i < c.path.size(); ++i) {
            EXPECT_EQ(wizard->step(), c.path[i]);
            EXPECT_EQ(wizard->progressText(), QStringLiteral("Schritt %1 von %2").arg(i + 1).arg(c.path.size()));
            // No click on the last step, because there next() ends the wizard instead of moving
            // on.
            if (c.path[i] != Step::done)
                wizard->next();
        }
        // The history holds the steps left behind, not the current one: after the 9 steps of the
        // FRITZ!Box path it has 8 entries.
        EXPECT_EQ(wizard->history().size(), c.path.size() - 1);
    }
}

TEST_F(SetupWizardTest, TheChoiceLeadsToTheKindsFirstStepAndOffPathStepsShowNoProgress)
{
    // The progress is the step's place in the kind's own path, so the fourth step is "4 von 9", "4
    // von 8" or "4 von 7". The steps unsupported and routerHelp lie on no path, and their text is
    // empty rather than a number that would jump when the user returns to the list.
    const struct {
        RouterKind kind;
        Step first;
        const char16_t* progress;
    } cases[] = {
        {RouterKind::fritzbox, Step::login, u"Schritt 4 von 9"},
        {RouterKind::speedport, Step::login, u"Schritt 4 von 8"},
        {RouterKind::otherPBX, Step::createPhone, u"Schritt 4 von 7"},
        {RouterKind::vodafoneStation, Step::unsupported, u""},
        {RouterKind::o2HomeBox, Step::unsupported, u""},
        {RouterKind::unknown, Step::routerHelp, u""},
    };
    for (const auto& c : cases) {
        auto wizard = makeWizard();
        wizard->go(Step::router);
        wizard->choose(c.kind);
        EXPECT_EQ(wizard->step(), c.first) << RouterKinds::raw(c.kind).toStdString();
        EXPECT_EQ(wizard->progressText(), QString::fromUtf16(c.progress)) << RouterKinds::raw(c.kind).toStdString();
    }
}

TEST_F(SetupWizardTest, BackRetracesEveryForwardMoveIncludingReturnsToTheList)
{
    auto wizard = makeWizard();
    EXPECT_FALSE(wizard->canGoBack());
    wizard->goBack();  // nothing to go back to
    EXPECT_EQ(wizard->step(), Step::welcome);

    wizard->next();
    wizard->next();
    wizard->choose(RouterKind::unknown);
    wizard->trigger(QStringLiteral("router"));  // "Zur Auswahl"
    wizard->choose(RouterKind::fritzbox);
    ASSERT_EQ(wizard->step(), Step::login);
    // Returning to the list counts as one more forward move and does not shorten the history. That
    // is why router stands in it twice, with routerHelp in between, and why login, the current
    // step, is missing.
    EXPECT_EQ(wizard->history(),
              (QList<Step>{Step::welcome, Step::requirements, Step::router, Step::routerHelp, Step::router}));

    // Each goBack() takes one entry off the end and does not record the step it leaves; otherwise
    // the five entries would not be used up after five calls and canGoBack() would stay true.
    for (Step expected : {Step::router, Step::routerHelp, Step::router, Step::requirements, Step::welcome}) {
        wizard->goBack();
        EXPECT_EQ(wizard->step(), expected);
    }
    EXPECT_FALSE(wizard->canGoBack());
    EXPECT_EQ(storedRouter(), u"fritzbox") << "going back never changes the choice";
}

TEST_F(SetupWizardTest, ChoosingAKindClearsEveryTickAlsoTheSameKindAgain)
{
    auto wizard = makeWizard();
    wizard->go(Step::router);
    wizard->choose(RouterKind::speedport);
    wizard->toggleTick(QStringLiteral("login-0"));
    wizard->toggleTick(QStringLiteral("login-2"));
    wizard->toggleTick(QStringLiteral("help-1"));
    wizard->toggleTick(QStringLiteral("login-2"));  // untick
    // The list does not follow the order of ticking: login-0 was ticked before help-1 but comes
    // after it. The second toggle of login-2 took it out again.
    EXPECT_EQ(wizard->checked(), (QStringList{QStringLiteral("help-1"), QStringLiteral("login-0")}));

    wizard->goBack();
    EXPECT_EQ(wizard->checked().size(), 2) << "going back keeps the ticks";
    // The same kind again still clears the ticks. A shortcut that skips an unchanged choice would
    // leave the two old ticks standing.
    wizard->choose(RouterKind::speedport);
    EXPECT_TRUE(wizard->checked().isEmpty());
    wizard->toggleTick(QStringLiteral("sp-3"));
    wizard->goBack();
    wizard->choose(RouterKind::speedport);
    EXPECT_TRUE(wizard->checked().isEmpty());
}

TEST_F(SetupWizardTest, AStoredRouterThatNamesNoKindCountsAsTheFritzBox)
{
    // Raw values are compared exactly. Different case, a trailing space or an unknown word
    // therefore match no kind, and the wizard falls back to the FRITZ!Box with its 9 steps.
    for (const char* raw : {"Fritzbox", "fritzbox ", "", "vodafone", "FRITZBOX"}) {
        SCOPED_TRACE(raw);
        preferences().setString(SetupWizard::routerKey(), QString::fromLatin1(raw));
        auto wizard = makeWizard();
        EXPECT_EQ(wizard->routerKind(), RouterKind::fritzbox);
        EXPECT_EQ(wizard->routerTitle(), u"FRITZ!Box");
        EXPECT_TRUE(wizard->showsFritzDataStep());
        EXPECT_EQ(wizard->mainPath().size(), 9);
        // The list marks the FRITZ!Box once the user has chosen and come back to it.
        wizard->go(Step::router);
        // Nothing is marked yet, although routerKind() already answers FRITZ!Box: the mark also
        // needs a choice made in this wizard.
        EXPECT_FALSE(wizard->isMarked(RouterKind::fritzbox));
        wizard->choose(RouterKind::unknown);
        wizard->next();
        // The choice above has replaced the stored value, so the unmatched one is written back.
        // The mark then follows the stored value and not the last click: the click was on unknown,
        // yet the FRITZ!Box is marked.
        preferences().setString(SetupWizard::routerKey(), QString::fromLatin1(raw));
        EXPECT_TRUE(wizard->isMarked(RouterKind::fritzbox));
        EXPECT_FALSE(wizard->isMarked(RouterKind::speedport));
        // The account outlives the loop pass. Without this reset, the second pass would find the
        // "fritz.box" filled in by the first, and the check below would prove nothing.
        account()->setRegistrar(QString());
        wizard->setAccount(account());
        wizard->prepareCredentials();
        EXPECT_EQ(account()->registrar(), u"fritz.box");
        EXPECT_EQ(storedRouter(), QString::fromLatin1(raw)) << "the stored value is left as it is";
    }
}

TEST_F(SetupWizardTest, TheListMarksAKindChosenInThisWizardAlsoAfterGoingBack)
{
    preferences().setString(SetupWizard::routerKey(), QStringLiteral("speedport"));
    auto wizard = makeWizard();
    wizard->go(Step::requirements);
    wizard->next();
    EXPECT_FALSE(wizard->isMarked(RouterKind::speedport)) << "a choice of an earlier run is not marked";
    wizard->choose(RouterKind::fritzbox);
    wizard->goBack();
    // After going back, the mark is on the kind just chosen and on no other, so the new choice has
    // taken the place of the stored "speedport".
    for (RouterKind kind : RouterKinds::all())
        EXPECT_EQ(wizard->isMarked(kind), kind == RouterKind::fritzbox) << RouterKinds::raw(kind).toStdString();
}

TEST_F(SetupWizardTest, PreparingTheAccountFillsOnlyWhatIsMissingForTheKind)
{
    // Stands in the table for a password that differs from wizard to wizard and so cannot be
    // written down; the check swaps in the value of the wizard at hand.
    const QString suggested = QStringLiteral("<suggested>");
    const struct {
        RouterKind kind;
        const char* registrar;
        const char* username;
        const char* password;
        const char* registrarAfter;
        const char* usernameAfter;
        const char* passwordAfter;  // "<suggested>": the wizard's proposal
    } cases[] = {
        {RouterKind::fritzbox, "", "", "", "fritz.box", "reziziriza", "<suggested>"},
        {RouterKind::fritzbox, " \t ", "buero", "", "fritz.box", "buero", "<suggested>"},
        {RouterKind::fritzbox, "192.168.178.1", "buero", "geheim", "192.168.178.1", "buero", "geheim"},
        {RouterKind::speedport, "fritz.box", "", "", "speedport.ip", "", ""},
        {RouterKind::speedport, "192.168.1.10", "", "", "192.168.1.10", "", ""},
        {RouterKind::speedport, "Fritz.Box", "", "", "Fritz.Box", "", ""},
        {RouterKind::speedport, "", "", "", "speedport.ip", "", ""},
        {RouterKind::otherPBX, "fritz.box", "", "", "", "", ""},
        {RouterKind::otherPBX, "pbx.local", "200", "", "pbx.local", "200", ""},
        {RouterKind::unknown, "  ", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(RouterKinds::raw(c.kind).toStdString() + " " + c.registrar);
        SIPAccountObject* line = account();
        line->setRegistrar(QString::fromLatin1(c.registrar));
        line->setUsername(QString::fromLatin1(c.username));
        line->setPassword(QString::fromLatin1(c.password));
        // Preparation must leave the authentication name and the port alone; they get recognisable
        // values here and are compared at the end of the pass.
        line->setAuthName(QStringLiteral("auth"));
        line->setPort(5070);
        auto wizard = makeWizard();
        wizard->setAccount(line);
        wizard->go(Step::router);
        wizard->choose(c.kind);
        // Setting the password above may already have saved something. Clearing the list right
        // before the step means the count at the end covers the preparation alone.
        vault.clear();
        wizard->go(Step::createPhone);
        wizard->next();  // "Weiter" on the phone-creation step prepares, then moves on
        EXPECT_EQ(wizard->step(), Step::credentials);
        EXPECT_EQ(line->registrar(), QString::fromLatin1(c.registrarAfter));
        EXPECT_EQ(line->username(), QString::fromLatin1(c.usernameAfter));
        const QString password = QString::fromLatin1(c.passwordAfter);
        EXPECT_EQ(line->password(), password == suggested ? wizard->suggestedPassword() : password);
        EXPECT_EQ(line->authName(), u"auth");
        EXPECT_EQ(line->port(), 5070);
        // The proposal reaches the keychain through the account, once; nothing else does.
        EXPECT_EQ(vault.size(), password == suggested ? 1 : 0);
    }
}

TEST_F(SetupWizardTest, EveryWizardProposesItsOwnTwoPasswords)
{
    auto first = makeWizard();
    auto second = makeWizard();
    // A set drops duplicates, so a size of 4 proves that the two passwords differ within one
    // wizard and also between the two wizards. The user names, in contrast, are fixed.
    const QStringList all{first->suggestedPassword(), first->suggestedBoxPassword(), second->suggestedPassword(),
                          second->suggestedBoxPassword()};
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 4);
    EXPECT_EQ(first->suggestedUser(), u"reziziriza");
    EXPECT_EQ(first->suggestedBoxUser(), u"tamberdaten");
}

TEST_F(SetupWizardTest, FinishingNotesTheSetupBeforeTellingTheWindowAndQuittingDoesNot)
{
    const QString key = QStringLiteral("setupCompleted");
    // Three ways to end the last step. "next" ends like "done" and reports false, although the
    // test call is the first button there; "testCall" alone reports true.
    for (const char* action : {"done", "testCall", "next"}) {
        SCOPED_TRACE(action);
        preferences().remove(key);
        auto wizard = makeWizard();
        wizard->go(Step::done);
        // Both start without a value, so a signal that never came is told apart from one that
        // carried false.
        std::optional<bool> completedWhenTold;
        std::optional<bool> testCall;
        // The preference is read inside the slot, at the moment of the signal. Reading it after
        // trigger() would also pass if the wizard told the window first and noted the setup
        // afterwards.
        QObject::connect(wizard.get(), &SetupWizard::finished, [&](bool test) {
            completedWhenTold = preferences().boolValue(key);
            testCall = test;
        });
        wizard->trigger(QString::fromLatin1(action));
        EXPECT_EQ(completedWhenTold, std::optional<bool>(true));
        EXPECT_EQ(testCall, std::optional<bool>(QByteArray(action) == "testCall"));
        EXPECT_EQ(reloadedPreferences().boolValue(key), std::optional<bool>(true));
    }

    // The loop left the key set to true; without removing it, the last check could not show that
    // quitting writes nothing.
    preferences().remove(key);
    auto wizard = makeWizard();
    QSignalSpy finished(wizard.get(), &SetupWizard::finished);
    wizard->quit();  // "Beenden" in the close confirmation
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(preferences().contains(key));
}

TEST_F(SetupWizardTest, TheFooterOffersEachStepsButtonsWithTheirLiveLabels)
{
    // Registration changes the label on credentials and the router data the one on fritzData, each
    // from "Überspringen" to "Weiter". The fritzData step has no default button in either state,
    // so Return does not leave it by accident.
    const struct {
        Step step;
        bool registered;
        bool routerData;
        const char16_t* labels;   // joined with "|"
        const char16_t* defaults; // the label Return triggers
    } cases[] = {
        {Step::welcome, false, false, u"Los geht’s", u"Los geht’s"},
        {Step::requirements, false, false, u"Weiter", u"Weiter"},
        {Step::router, false, false, u"", u""},
        {Step::routerHelp, false, false, u"Zur Auswahl", u""},
        {Step::unsupported, false, false, u"Anderen Router wählen", u""},
        {Step::login, false, false, u"Weiter", u"Weiter"},
        {Step::createPhone, false, false, u"Weiter", u"Weiter"},
        {Step::credentials, false, false, u"Überspringen", u"Überspringen"},
        {Step::credentials, true, false, u"Weiter", u"Weiter"},
        {Step::permissions, false, false, u"Weiter", u"Weiter"},
        {Step::fritzData, false, false, u"Überspringen", u""},
        {Step::fritzData, false, true, u"Weiter", u""},
        {Step::done, false, false, u"Probeanruf machen|Fertig", u"Fertig"},
    };
    for (const auto& c : cases) {
        auto wizard = makeWizard();
        wizard->go(c.step);
        // The spy is attached after the jump, so it counts the two setters alone. Setting false on
        // a new wizard changes nothing and must not signal: credentials with true and false
        // expects 1 + 0 = 1.
        QSignalSpy changed(wizard.get(), &SetupWizard::footerChanged);
        wizard->setRegistered(c.registered);
        wizard->setRouterDataEnabled(c.routerData);
        EXPECT_EQ(changed.count(), int(c.registered) + int(c.routerData));
        QStringList labels;
        // Stays null on a step without a default button, which compares equal to the empty text in
        // the table.
        QString isDefault;
        for (const QVariant& entry : wizard->footerButtons()) {
            const QVariantMap button = entry.toMap();
            labels.append(button.value(QStringLiteral("label")).toString());
            if (button.value(QStringLiteral("isDefault")).toBool())
                isDefault = labels.last();
            // Only the test call is a plain button.
            EXPECT_EQ(button.value(QStringLiteral("prominent")).toBool(), labels.last() != u"Probeanruf machen");
        }
        EXPECT_EQ(labels.join(u'|'), QString::fromUtf16(c.labels)) << int(c.step);
        EXPECT_EQ(isDefault, QString::fromUtf16(c.defaults)) << int(c.step);
    }
}

TEST(RouterKinds, EveryKindIsKnownByItsExactRawValueOnly)
{
    // The names stand in the order in which all() returns the kinds, since both lists are paired
    // by index. Adding or reordering a kind means changing this list and the count with it.
    const char* raws[] = {"fritzbox", "speedport", "otherPBX", "vodafoneStation", "o2HomeBox", "unknown"};
    const QList<RouterKind> kinds = RouterKinds::all();
    // Stops the test on a wrong count, because the loop below would otherwise index past the end
    // of a shorter list.
    ASSERT_EQ(kinds.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(RouterKinds::raw(kinds[i]), QString::fromLatin1(raws[i]));
        EXPECT_EQ(RouterKinds::fromRaw(QString::fromLatin1(raws[i])), kinds[i]);
        // Each raw value has lower-case letters, so its upper-case form is a different text and
        // must give no kind; the next check does the same for a trailing space.
        EXPECT_FALSE(RouterKinds::fromRaw(QString::fromLatin1(raws[i]).toUpper()).has_value());
        EXPECT_FALSE(RouterKinds::fromRaw(QString::fromLatin1(raws[i]) + u' ').has_value());
        EXPECT_FALSE(RouterKinds::title(kinds[i]).isEmpty());
        EXPECT_FALSE(RouterKinds::subtitle(kinds[i]).isEmpty());
    }
}

TEST(RouterKinds, OnlyTheFritzBoxAndTheSpeedportHaveALoginPageOfTheirOwnName)
{
    EXPECT_EQ(RouterKinds::loginPage(RouterKind::fritzbox), QUrl(u"http://fritz.box"_qs));
    EXPECT_EQ(RouterKinds::loginPage(RouterKind::speedport), QUrl(u"http://speedport.ip"_qs));
    // These kinds have no login address of their own, and the answer is an empty QUrl rather than
    // a guess, so a caller has to test isEmpty() before offering a link.
    for (RouterKind kind : {RouterKind::otherPBX, RouterKind::vodafoneStation, RouterKind::o2HomeBox, RouterKind::unknown})
        EXPECT_TRUE(RouterKinds::loginPage(kind).isEmpty()) << RouterKinds::raw(kind).toStdString();
}

} // namespace setup_wizard_test
} // namespace rz
