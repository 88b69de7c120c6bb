#pragma once

#include "store/records/TimePoint.h"

#include <QString>

namespace rz {

class DataFiles;
class Preferences;

// What a domain of the store (contacts, history, messages, greetings, block list, settings)
// takes from the store around it: the clock, the data folder and its files, the preferences,
// the badge and the one error text. PhoneStore gives it; a domain never reaches the store
// itself, and the domains it needs are handed to its constructor.
class StoreContext {
public:
    virtual TimePoint now() const = 0;
    // The data folder; reading it creates nothing.
    virtual const QString& dataFolder() const = 0;
    // Where temporary audio files go; empty: the program's private temporary folder.
    virtual const QString& temporaryFolder() const = 0;
    virtual DataFiles& dataFiles() const = 0;
    virtual Preferences& preferences() const = 0;
    // After a count the badge shows may have changed.
    virtual void updateBadge() = 0;
    // A German sentence for the main window's alert (a refused value, a damaged file).
    virtual void reportError(const QString& message) = 0;

protected:
    ~StoreContext() = default;
};

} // namespace rz
