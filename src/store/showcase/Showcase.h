#pragma once

#include "store/history/CallRecord.h"
#include "store/contacts/Contact.h"
#include "store/records/TimePoint.h"
#include "store/messages/VoiceMessage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace rz {

class Preferences;

// The presentation mode: started with the launch argument "-TamberShowcase", the system
// runs with its own preferences and data folder and shows fictitious sample data; the
// user's real preferences and data are neither read nor changed.
//
// It lives beside the store because the store needs the flag, the preference store and the
// sample data, and the application shell sits above the store.
class Showcase {
public:
    static QString launchArgument();  // "-TamberShowcase"

    // Fixed at first use from the process's launch arguments.
    static bool isOn();
    // True when one whole argument equals the launch argument exactly.
    static bool isOnFor(const QStringList& arguments);

    // The preference store of the whole system, made at first use: the domain
    // "de.local.ReziziRiza.vorfuehrung" in presentation mode, the standard domain otherwise.
    // The presentation suite is a file of its own, so it never falls back to the real one.
    static Preferences& defaults();

    // The sample data; every call builds fresh ids and times relative to now.
    static QList<Contact> contacts();
    static QList<CallRecord> calls(TimePoint now);
    static QList<VoiceMessage> voiceMessages(TimePoint now);

    // The number shared by the sample router's own line (ends in 400) and the mobile number
    // that belongs to no sample contact.
    static QString routerOwnNumber();
    static QString extraMobileNumber();
};

} // namespace rz
