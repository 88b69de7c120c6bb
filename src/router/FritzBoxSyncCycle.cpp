// One sync cycle: phone books, call list, messages, strictly one after the other over one
// client, then the collated error text.
#include "router/BoxList.h"
#include "router/FritzBoxParsing.h"
#include "router/FritzBoxSync.h"
#include "router/OneAfterAnother.h"
#include "store/PhoneStore.h"
#include "store/records/Blanks.h"

#include <algorithm>

namespace rz {

namespace {

using Service = FritzBoxClient::Service;

QString textOf(const SIPError& error)
{
    return QString::fromStdString(error.message());
}

// The phone-book ids of the router's list: split at commas, each trimmed of blanks, empty
// ones dropped ("0, 1 ,,2" gives 0, 1 and 2).
QStringList phonebookIds(const QString& list)
{
    QStringList ids;
    for (const QString& piece : list.split(u',', Qt::SkipEmptyParts)) {
        const QString id = Blanks::trim(piece);
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// Whether the router sent the same books as last time: each contact parsed from them gets a
// fresh id here, so the ids take no part.
bool sameBooks(const QList<Contact>& stored, const QList<Contact>& received)
{
    return std::equal(stored.begin(), stored.end(), received.begin(), received.end(),
                      [](const Contact& before, Contact now) {
                          now.id = before.id;
                          return before == now;
                      });
}

// One line per failed step; a text that several steps share is shown once, under the first
// step's prefix. The key of a line is everything after its first ": ".
QString collated(const QStringList& lines)
{
    QStringList kept;
    QStringList keys;
    for (const QString& line : lines) {
        QStringList pieces = line.split(QStringLiteral(": "));
        pieces.removeFirst();
        const QString key = pieces.join(QStringLiteral(": "));
        if (keys.contains(key))
            continue;
        keys.append(key);
        kept.append(line);
    }
    return kept.join(u'\n');
}

} // namespace

struct FritzBoxSync::Cycle {
    FritzBoxClient* client = nullptr;
    QStringList errors;
    std::function<void()> done;
};

void FritzBoxSync::sync(std::function<void()> done)
{
    if (isSyncing_) {
        if (done)
            done();
        return;
    }
    setIsSyncing(true);
    auto cycle = std::make_shared<Cycle>();
    cycle->client = makeClient();
    cycle->done = std::move(done);
    syncPhonebooks(cycle);
}

void FritzBoxSync::syncPhonebooks(const std::shared_ptr<Cycle>& cycle)
{
    if (!usePhonebook_)
        return syncCallList(cycle);
    loadPhonebooks(
        cycle->client,
        [this, cycle](QList<Contact> contacts) {
            // Switched off while the books were on their way: the store stays empty.
            if (usePhonebook_) {
                setPhonebookCount(int(contacts.size()));
                // Unchanged books are not written again (nor republished).
                if (store_ && !sameBooks(store_->boxContacts(), contacts))
                    store_->setBoxContacts(contacts);
            }
            syncCallList(cycle);
        },
        [this, cycle](const QString& failure) {
            cycle->errors.append(QStringLiteral("Telefonbuch: ") + failure);
            syncCallList(cycle);
        });
}

void FritzBoxSync::syncCallList(const std::shared_ptr<Cycle>& cycle)
{
    if (!useCallList_)
        return syncMessages(cycle);
    auto failed = [this, cycle](const SIPError& error) {
        cycle->errors.append(QStringLiteral("Anrufliste: ") + textOf(error));
        syncMessages(cycle);
    };
    cycle->client->call(
        Service::onTel, QStringLiteral("GetCallList"), {},
        [this, cycle, failed](const FritzBoxClient::Values& values) {
            const QString url = values.value(QStringLiteral("NewCallListURL"));
            if (url.isEmpty())
                return syncMessages(cycle);
            // At most 300 entries; the router's address always carries a query already.
            cycle->client->fetch(
                url + QStringLiteral("&max=300"),
                [this, cycle](const QByteArray& bytes) {
                    QList<BoxCall> calls = FritzBoxParsing::callList(bytes);
                    std::stable_sort(calls.begin(), calls.end(),
                                     [](const BoxCall& a, const BoxCall& b) { return a.date > b.date; });
                    if (useCallList_)
                        setCalls(calls);
                    syncMessages(cycle);
                },
                failed);
        },
        failed);
}

void FritzBoxSync::syncMessages(const std::shared_ptr<Cycle>& cycle)
{
    if (!useMessages_)
        return finishCycle(cycle);
    loadMessages(
        cycle->client,
        [this, cycle](QList<BoxMessage> messages) {
            if (useMessages_) {
                setMessages(messages);
                publishNewMessageCount();
                announceNewMessages(messages);
                pruneCache(messages);
            }
            finishCycle(cycle);
        },
        [this, cycle](const QString& failure) {
            cycle->errors.append(QStringLiteral("Anrufbeantworter: ") + failure);
            finishCycle(cycle);
        });
}

void FritzBoxSync::finishCycle(const std::shared_ptr<Cycle>& cycle)
{
    const QString text = collated(cycle->errors);
    setLastError(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    setLastSync(now());
    endClient(cycle->client);
    cycle->client = nullptr;
    setIsSyncing(false);
    emit synced();
    if (cycle->done)
        cycle->done();
}

void FritzBoxSync::loadPhonebooks(FritzBoxClient* client, std::function<void(QList<Contact>)> done, OnFailure failed)
{
    auto fail = [failed](const SIPError& error) { failed(textOf(error)); };
    // Each book in turn; a book without an address adds nothing.
    auto loadBook = [client](const QString& id, std::function<void(QList<Contact>)> added,
                             FritzBoxClient::OnFailure bookFailed) {
        client->call(
            Service::onTel, QStringLiteral("GetPhonebook"), {{QStringLiteral("NewPhonebookID"), id}},
            [client, id, added, bookFailed](const FritzBoxClient::Values& values) {
                const QString url = values.value(QStringLiteral("NewPhonebookURL"));
                if (url.isEmpty())
                    return added({});
                client->fetch(
                    url,
                    [id, added](const QByteArray& bytes) {
                        added(FritzBoxParsing::phonebook(bytes, QStringLiteral("pb") + id));
                    },
                    bookFailed);
            },
            bookFailed);
    };
    client->call(
        Service::onTel, QStringLiteral("GetPhonebookList"), {},
        [loadBook, done = std::move(done), fail](const FritzBoxClient::Values& values) {
            OneAfterAnother<QString, Contact>::run(phonebookIds(values.value(QStringLiteral("NewPhonebookList"))),
                                                   loadBook, done, fail);
        },
        fail);
}

} // namespace rz
