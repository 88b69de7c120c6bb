/*
 * Keeps the blocked numbers twice: as rows for display and the file, and as a set of normalised
 * keys that lets isBlocked answer without walking the rows. Loading fills both. Changes to the
 * rows end in stored, which writes the file and, if something changed, rebuilds the keys and emits
 * numbersChanged; without that step the block test would go on using old keys.
 */
#include "store/blocking/BlockList.h"

#include "store/StoreContext.h"
#include "store/contacts/NumberMatcher.h"
#include "store/files/DataFiles.h"
#include "store/files/JsonFields.h"
#include "store/records/Blanks.h"
#include "store/settings/CallFilterSettings.h"
#include "store/settings/StoreSettings.h"

namespace rz {

namespace {

const QString blockedFile = QStringLiteral("blocked.json");

QList<std::pair<QByteArray, RecordList<BlockedNumber>::Role>> blockedRoles()
{
    // The id is given as text, the form in which removeBlocked takes it back from QML.
    return {
        {"id", [](const BlockedNumber& b) { return JsonFields::uuidText(b.id); }},
        {"number", [](const BlockedNumber& b) { return b.number; }},
        {"label", [](const BlockedNumber& b) { return b.label; }},
        {"added", [](const BlockedNumber& b) { return b.added.toDateTime(); }},
    };
}

} // namespace

BlockList::BlockList(StoreContext& context, const StoreSettings& settings, QObject* parent)
    : QObject(parent)
    , context_(context)
    , settings_(settings)
    , numbers_(new RecordList<BlockedNumber>(blockedRoles(), this))
{
}

void BlockList::load()
{
    context_.dataFiles().load(blockedFile, *numbers_);
    reindex();
}

void BlockList::reindex()
{
    // Rebuilt as a whole because several entries may share one key: taking out the key of a
    // removed entry would unblock the others.
    keys_.clear();
    for (const BlockedNumber& entry : numbers())
        keys_.insert(NumberMatcher::normalized(entry.number));
}

// After every assignment of the list, also an unchanged one: the file, then the index.
void BlockList::stored(bool changed)
{
    context_.dataFiles().save(blockedFile, *numbers_);
    if (!changed)
        return;
    reindex();
    emit numbersChanged();
}

void BlockList::setNumbers(const QList<BlockedNumber>& list)
{
    // Compared before the assignment, after which the two lists would no longer differ.
    bool changed = numbers() != list;
    numbers_->assign(list);
    stored(changed);
}

bool BlockList::isBlocked(const QString& number) const
{
    if (settings_.callFilter().blockAnonymous && CallFilterSettings::isAnonymous(number))
        return true;
    QString key = NumberMatcher::normalized(number);
    // The length is tested here too, because load and setNumbers do not apply the rule of
    // addBlocked: an entry with the key "12" stays listed but blocks no call.
    return key.size() >= 3 && keys_.contains(key);
}

void BlockList::addBlocked(const QString& number, const QString& label)
{
    QString trimmed = Blanks::trim(number);
    QString key = NumberMatcher::normalized(trimmed);
    // Compares keys, not spellings, so another way of writing a listed number adds nothing. The
    // file is not written either.
    if (key.size() < 3 || keys_.contains(key))
        return;
    BlockedNumber entry;
    entry.number = trimmed;
    entry.label = Blanks::trim(label);
    entry.added = context_.now();
    numbers_->append(entry);
    stored(true);
}

void BlockList::unblock(const QString& number)
{
    NumberMatcher key(number);
    bool removed = false;
    // Runs backwards so that a removal does not shift rows still to be visited: with matches at 1
    // and 2, removing 2 leaves 1 where it was.
    for (qsizetype at = numbers().size() - 1; at >= 0; --at) {
        if (key.matches(numbers().at(at).number)) {
            numbers_->removeAt(at);
            removed = true;
        }
    }
    stored(removed);
}

void BlockList::removeBlocked(const BlockedNumber& entry)
{
    stored(numbers_->removeAll(entry.id) > 0);
}

void BlockList::removeBlocked(const QString& entryId)
{
    std::optional<QUuid> id = JsonFields::parseUuid(entryId);
    if (!id)
        return;
    // Removal goes by id alone, so an otherwise blank entry is enough.
    BlockedNumber entry;
    entry.id = *id;
    removeBlocked(entry);
}

} // namespace rz
