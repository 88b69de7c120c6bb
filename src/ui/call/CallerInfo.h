#pragma once

#include "store/contacts/Contact.h"
#include "store/history/CallRecord.h"

#include <QList>
#include <QString>

namespace rz {

class PhoneStore;

// What the call view tells of the caller: the notes of the matching contact and the last
// three calls with the same number, newest first, each as one line with its direction, time,
// open callback and memo. Nothing (no box) when both are empty.
struct CallerInfo {
    struct Call {
        QString id;
        QString symbol;
        bool missed = false;  // drawn in red
        QString text;         // "16.12.26, 09:30 · Eingehend"
        bool callbackOpen = false;
        QString memo;
    };

    static constexpr int shownCalls = 3;

    QString notes;
    QList<Call> calls;

    bool empty() const { return notes.isEmpty() && calls.isEmpty(); }

    // `contact` is the one the call found for the number (Call::contact); the earlier calls
    // come from the history.
    static CallerInfo of(const PhoneStore& store, const std::optional<Contact>& contact, const QString& number);
    static Call lineOf(const CallRecord& record);
};

} // namespace rz
