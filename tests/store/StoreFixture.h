#pragma once

#include "platform/desktop/DockBadge.h"
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/XdgSandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <vector>

namespace rz::test {

class FakeBadge : public DockBadge {
public:
    void setCount(int count) override { counts.push_back(count); }
    std::vector<int> counts;
};

// A store on temporary XDG folders with its own preference file, a clock the test sets and a
// badge that remembers what it was asked to show.
class StoreTest : public ::testing::Test {
protected:
    static TimePoint at(int year, int month, int day, int hour, int minute)
    {
        return TimePoint::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
    }

    std::unique_ptr<PhoneStore> makeStore(bool showcase = false)
    {
        // A second store reads what the first one wrote.
        flushStores();
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(showcase);
        environment.preferences = &preferences(showcase);
        environment.showcase = showcase;
        environment.now = [this] { return clock; };
        environment.badge = badge;
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        environment.showcaseAudioFolder = showcaseAudioFolder;
        auto store = std::make_unique<PhoneStore>(std::move(environment));
        made_.emplace_back(store.get());
        return store;
    }

    // The stores write on a thread of their own: what a test reads from disk is there once
    // they have finished.
    void flushStores()
    {
        for (const QPointer<PhoneStore>& store : made_) {
            if (store)
                store->flush();
        }
    }

    Preferences& preferences(bool showcase = false)
    {
        auto& slot = showcase ? showcasePrefs_ : prefs_;
        if (!slot)
            slot = std::make_unique<Preferences>(
                Preferences::domainPath(showcase ? Preferences::showcaseDomain() : Preferences::standardDomain()));
        return *slot;
    }

    // A fresh reading of the preference file, as the next start would see it.
    Preferences reloadedPreferences(bool showcase = false)
    {
        for (auto* open : {prefs_.get(), showcasePrefs_.get()}) {
            if (open)
                open->flush();
        }
        return Preferences(Preferences::domainPath(showcase ? Preferences::showcaseDomain() : Preferences::standardDomain()));
    }

    QString dataPath(const QString& name) const { return xdg.dataFolder() + u'/' + name; }

    QByteArray readData(const QString& name)
    {
        flushStores();
        return readFile(dataPath(name));
    }
    void writeData(const QString& name, const QByteArray& bytes) const { writeFile(dataPath(name), bytes); }
    bool dataExists(const QString& name)
    {
        flushStores();
        return QFileInfo::exists(dataPath(name));
    }
    void removeData(const QString& name)
    {
        flushStores();
        QFile::remove(dataPath(name));
    }

    qint64 clockSeconds() const { return static_cast<qint64>(clock.sinceUnixEpoch()); }

    XdgSandbox xdg;
    TempDir temporary{"rz-store-tmp"};  // private (mkdtemp), like the program's own
    TimePoint clock = at(2024, 3, 14, 10, 0);
    // The sample recordings the build made.
    QString showcaseAudioFolder = QStringLiteral(RZ_BUILD_SHARE_DIR "/reziziriza/vorfuehrung");
    std::shared_ptr<FakeBadge> badge = std::make_shared<FakeBadge>();

private:
    std::vector<QPointer<PhoneStore>> made_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Preferences> showcasePrefs_;
};

} // namespace rz::test
