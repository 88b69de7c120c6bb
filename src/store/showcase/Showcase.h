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
struct BoxCall;
struct BoxMessage;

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
    // The application's standard domain in both modes, for the two preferences that live
    // there even in presentation mode ("showMenuBarIcon", "migratedFromPreviousName").
    // Outside presentation mode it is the very object defaults() returns: two objects on one
    // file would each rewrite it with their own values and lose the other's.
    static Preferences& standardDefaults();

    // The presentation's window adjustment (ShowcaseWindow.cpp), called when the main
    // window first shows: half a second later every visible window that can be a main
    // window (not a tool window, a popup or a panel like the call window) gets a content size
    // of 1280 × 800 and the middle of its screen, and the first of them comes to the front.
    // Does nothing outside presentation mode.
    static void prepareWindow();
    static void prepareWindow(bool showcase);
    // The adjustment itself, at once.
    static void prepareWindowsNow();

    // The sample data; every call builds fresh ids and times relative to now.
    static QList<Contact> contacts();
    static QList<CallRecord> calls(TimePoint now);
    static QList<VoiceMessage> voiceMessages(TimePoint now);
    // The router's sample call list and answering-machine messages. Their records belong to
    // the router library, which builds on the store: these two are defined there
    // (router/ShowcaseRouterLists.cpp), so a caller links rz_router.
    static QList<BoxCall> boxCalls(TimePoint now);
    static QList<BoxMessage> boxMessages(TimePoint now);

    // Where the recordings of the sample voice messages and greetings are installed: share/reziziriza/
    // vorfuehrung beside the program's folder (<program folder>/../share/…), else under one
    // of the system's data folders (XDG_DATA_DIRS). Empty when none holds them.
    static QString sampleAudioFolder();
    // Copies each named recording from `source` into `targetFolder` where it is missing there;
    // a file that is there is left alone. A recording that cannot be copied is reported with
    // one line on standard output, and its message or greeting simply has no audio.
    static void provideSampleAudio(const QStringList& fileNames, const QString& source, const QString& targetFolder);

    // The number shared by the sample router's own line (ends in 400) and the mobile number
    // that belongs to no sample contact.
    static QString routerOwnNumber();
    static QString extraMobileNumber();
};

} // namespace rz
