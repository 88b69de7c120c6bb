/*
 * Settles once per process whether the presentation mode is on, chooses the preferences to match,
 * and builds the fictitious contacts, calls and voice messages. The samples draw on one table of
 * people, which calls and messages address by position, so a name and its number agree in all
 * lists. Times are counted back from the moment the caller passes in. For the recordings,
 * sampleAudioFolder() finds the installed folder and provideSampleAudio() copies missing files
 * from whichever folder it is given.
 */
#include "store/showcase/Showcase.h"

#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/Console.h"
#include "platform/desktop/Preferences.h"
#include "store/files/BareFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rz {

namespace {

// Plain UTF-16 literals allow the table to be constexpr; a QString is made only when a record is
// built from a row.
struct SamplePerson {
    const char16_t* firstName;
    const char16_t* lastName;
    const char16_t* phone;
    bool favorite;
    bool vip;
    const char16_t* email;
    const char16_t* notes;
};

// Ten fictitious people; every number ends in 401…410 behind the block 23125, each with its
// own area code.
constexpr SamplePerson people[] = {
    {u"Sabine", u"Krüger", u"030 23125401", true, true, u"s.krueger@beispiel-handel.de", u"Leitet den Einkauf bei Beispiel Handel"},
    {u"Thomas", u"Weber", u"089 23125402", true, true, u"", u"Praxis Dr. Weber – am liebsten vormittags anrufen"},
    {u"Julia", u"Becker", u"040 23125403", true, false, u"", u""},
    {u"Markus", u"Schneider", u"0221 23125404", true, false, u"", u"Steuerbüro Schneider & Partner"},
    {u"Anna", u"Fischer", u"069 23125405", false, false, u"", u""},
    {u"Klaus", u"Wagner", u"0711 23125406", false, false, u"", u"Hausmeister der Wohnanlage Lindenhof"},
    {u"Petra", u"Hoffmann", u"0211 23125407", false, false, u"", u""},
    {u"Stefan", u"Schulz", u"0351 23125408", false, false, u"", u""},
    {u"Monika", u"Braun", u"0511 23125409", false, false, u"", u""},
    {u"Jens", u"Zimmermann", u"0421 23125410", false, false, u"", u""},
};

// Persons count from 1, because 0 stands for the extra mobile number in the lists below: person 2
// is people[1], whose number ends in 402. Callers must sort out 0 first, as it would read before
// the table; the highest valid value is 10.
QString phoneOf(int person)
{
    return QString::fromUtf16(people[person - 1].phone);
}

QString fullNameOf(int person)
{
    return QString::fromUtf16(people[person - 1].firstName) + u' ' + QString::fromUtf16(people[person - 1].lastName);
}

QStringList launchArguments()
{
    // The mode may be asked for before the application object exists, when Qt has no arguments to
    // give yet. The process's own command line is read instead.
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QStringList arguments;
    if (file.open(QIODevice::ReadOnly)) {
        // Each argument ends with a zero byte, so the split yields one empty part after the last
        // one; it cannot equal the launch argument. If the file does not open, the list stays
        // empty and the mode is off.
        for (const QByteArray& part : file.readAll().split('\0'))
            arguments.append(QString::fromLocal8Bit(part));
    }
    return arguments;
}

} // namespace

QString Showcase::launchArgument()
{
    return QStringLiteral("-TamberShowcase");
}

bool Showcase::isOnFor(const QStringList& arguments)
{
    // Compares whole list entries, so neither another spelling in upper and lower case nor an
    // argument with something appended switches the mode on.
    return arguments.contains(launchArgument(), Qt::CaseSensitive);
}

bool Showcase::isOn()
{
    // Fixed for the whole run, because defaults() picks its file once by this answer; an answer
    // that changed later would no longer match the preferences in use.
    static const bool on = isOnFor(launchArguments());
    return on;
}

Preferences& Showcase::defaults()
{
    static Preferences preferences(
        Preferences::domainPath(isOn() ? Preferences::showcaseDomain() : Preferences::standardDomain()));
    return preferences;
}

Preferences& Showcase::standardDefaults()
{
    if (!isOn())
        return defaults();
    // Reached only in presentation mode, when defaults() works on the other domain, so the two
    // objects do not share a file.
    static Preferences preferences(Preferences::domainPath(Preferences::standardDomain()));
    return preferences;
}

QString Showcase::sampleAudioFolder()
{
    const QString relative = QStringLiteral("/reziziriza/vorfuehrung");
    QStringList candidates;
    // Without an application object the program's folder is not known and only the system's data
    // folders are searched. A program in /usr/bin gives /usr/share here, to which the relative
    // path is added below.
    if (QCoreApplication::instance())
        candidates.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share")));
    // The first location is the user's own data home, where the program's data folder lives,
    // not its installed files.
    QStringList shared = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    shared.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    candidates.append(shared);
    for (const QString& base : candidates) {
        if (QFileInfo(base + relative).isDir())
            return base + relative;
    }
    return {};
}

void Showcase::provideSampleAudio(const QStringList& fileNames, const QString& source, const QString& targetFolder)
{
    bool folderReady = false;
    for (const QString& fileName : fileNames) {
        // The name is joined to both folder paths below, so anything but a bare file name is
        // passed over, without a message.
        if (!isBareFileName(fileName))
            continue;
        const QString target = targetFolder + u'/' + fileName;
        // Checked before the source, so a target folder that is already complete causes no
        // messages even when no source folder was found.
        if (QFileInfo::exists(target))
            continue;
        QFile original(source + u'/' + fileName);
        // With an empty source the path would start at the root folder; the first test keeps such
        // a file from being opened. One missing recording does not stop the others.
        if (source.isEmpty() || !original.open(QIODevice::ReadOnly)) {
            Console::printLine(QStringLiteral("Vorführungsaufnahme fehlt: %1").arg(original.fileName()));
            continue;
        }
        std::optional<QString> failure;
        // The folders are made only once a recording is really there to copy, the parent before
        // the target. After a failure folderReady stays false, so the next file tries again.
        if (!folderReady) {
            failure = AtomicFile::makeFolder(QFileInfo(targetFolder).absolutePath(), true);
            if (!failure)
                failure = AtomicFile::makeFolder(targetFolder, true);
            folderReady = !failure;
        }
        // Skipped when the folder could not be made, so the message below gives the first reason.
        if (!failure)
            failure = AtomicFile::write(target, original.readAll());
        if (failure)
            Console::printLine(QStringLiteral("Vorführungsaufnahme nicht kopiert (%1): %2").arg(target, *failure));
    }
}

QString Showcase::routerOwnNumber()
{
    return QStringLiteral("030 23125400");
}

QString Showcase::extraMobileNumber()
{
    return QStringLiteral("0170 5558812");
}

QList<Contact> Showcase::contacts()
{
    QList<Contact> list;
    for (const SamplePerson& p : people) {
        Contact c;
        c.firstName = QString::fromUtf16(p.firstName);
        c.lastName = QString::fromUtf16(p.lastName);
        c.phone = QString::fromUtf16(p.phone);
        c.favorite = p.favorite;
        // Set only when true; otherwise the field stays as a new Contact has it. calls() treats
        // note, memo and callbackNeeded likewise.
        if (p.vip)
            c.vip = true;
        c.email = QString::fromUtf16(p.email);
        c.notes = QString::fromUtf16(p.notes);
        list.append(c);
    }
    return list;
}

QList<CallRecord> Showcase::calls(TimePoint now)
{
    struct Row {
        double secondsAgo;
        int person;  // 0: the extra mobile number
        CallDirection direction;
        double duration;
        const char16_t* note;
        const char16_t* memo;
        bool callback;
    };
    // Newest first. The first ten calls lie within the last 17400 s (4 h 50 min), the other four
    // more than a day back, from 88800 s (24 h 40 min) on. The missed calls at 720, 7800 and 92100
    // s belong to the three voice messages in voiceMessages(), so change times and persons in both
    // places together.
    const Row rows[] = {
        {720, 2, CallDirection::missed, 0, u"Nachricht hinterlassen", nullptr, true},
        {2040, 1, CallDirection::incoming, 412, nullptr, u"Angebot bis Freitag schicken", false},
        {3480, 4, CallDirection::outgoing, 187, nullptr, nullptr, false},
        {4500, 5, CallDirection::missed, 0, nullptr, nullptr, true},
        {5760, 3, CallDirection::incoming, 264, nullptr, nullptr, false},
        {7800, 0, CallDirection::missed, 0, u"Ansage abgespielt", nullptr, false},
        {9300, 6, CallDirection::outgoing, 95, nullptr, nullptr, false},
        {11400, 1, CallDirection::outgoing, 238, nullptr, nullptr, false},
        {13800, 7, CallDirection::incoming, 641, nullptr, nullptr, false},
        {17400, 8, CallDirection::incoming, 122, nullptr, nullptr, false},
        {88800, 2, CallDirection::outgoing, 305, nullptr, nullptr, false},
        {92100, 9, CallDirection::missed, 0, nullptr, nullptr, false},
        {97200, 10, CallDirection::incoming, 456, nullptr, nullptr, false},
        {102000, 3, CallDirection::outgoing, 77, nullptr, nullptr, false},
    };
    QList<CallRecord> list;
    for (const Row& row : rows) {
        CallRecord r;
        // Person 0 must not reach phoneOf(). Such a call carries a number but no contact name,
        // like a call from someone who is not in the contacts.
        r.number = row.person ? phoneOf(row.person) : extraMobileNumber();
        if (row.person)
            r.contactName = fullNameOf(row.person);
        r.direction = row.direction;
        r.startedAt = now - row.secondsAgo;
        r.duration = row.duration;
        // A null pointer means that the row has no note, and the field is then left untouched
        // instead of being set to an empty text.
        if (row.note)
            r.note = QString::fromUtf16(row.note);
        if (row.memo)
            r.memo = QString::fromUtf16(row.memo);
        if (row.callback)
            r.callbackNeeded = true;
        list.append(r);
    }
    return list;
}

QList<VoiceMessage> Showcase::voiceMessages(TimePoint now)
{
    // Follows the same numbering as calls(): 0 gives the extra mobile number and leaves the name
    // unset. The lambda captures by reference, which holds because it is used only within this
    // call.
    auto message = [&](double secondsAgo, int person, double duration, const QString& file, bool isNew,
                       const QString& transcript) {
        VoiceMessage m;
        m.number = person ? phoneOf(person) : extraMobileNumber();
        if (person)
            m.name = fullNameOf(person);
        m.date = now - secondsAgo;
        m.duration = duration;
        m.fileName = file;
        m.isNew = isNew;
        m.whileBusy = false;
        m.transcript = transcript;
        return m;
    };
    // Each time and person repeats a missed call in calls(), so the message at 720 s and the call
    // of person 2 at 720 s get the same moment when both lists are built with the same now. Only
    // this newest message is marked as new.
    return {
        message(720, 2, 23, QStringLiteral("vorfuehrung-1.caf"), true,
                QStringLiteral("Guten Tag, hier ist Thomas Weber. Passt Ihnen der Termin am Donnerstag um zehn Uhr? "
                               "Rufen Sie mich bitte kurz zurück.")),
        message(7800, 0, 14, QStringLiteral("vorfuehrung-2.caf"), false,
                QStringLiteral("Guten Tag, ich hätte eine Frage zu Ihrer Rechnung. Ich versuche es später noch einmal.")),
        message(92100, 9, 9, QStringLiteral("vorfuehrung-3.caf"), false,
                QStringLiteral("Hallo, die Unterlagen sind unterwegs. Schönen Tag noch!")),
    };
}

} // namespace rz
