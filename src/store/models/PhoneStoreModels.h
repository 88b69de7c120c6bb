#pragma once

#include "store/PhoneStore.h"
#include "store/models/RecordList.h"

namespace rz {

// The list models the store publishes, with the roles a row of each view shows.
struct PhoneStore::Models {
    explicit Models(PhoneStore* store);

    // Fills every model from the store's lists (at start, before any view exists).
    void setAll(const PhoneStore& store);
    static QList<Contact> favoritesOf(const QList<Contact>& contacts);

    RecordList<Contact>* contacts;
    RecordList<Contact>* all;
    RecordList<Contact>* favorites;
    RecordList<Contact>* vips;
    RecordList<Contact>* box;
    RecordList<CallRecord>* calls;
    RecordList<CallRecord>* openCallbacks;
    RecordList<Greeting>* greetings;
    RecordList<VoiceMessage>* messages;
    RecordList<BlockedNumber>* blocked;
};

} // namespace rz
