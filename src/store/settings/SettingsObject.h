#pragma once

#include "store/settings/SettingsContext.h"
#include "store/settings/SettingsValues.h"

#include <QObject>

#include <functional>
#include <utility>

namespace rz {

// The base of the objects through which QML edits one settings record field by field: one
// property per field with its own signal. A write builds the changed record and hands it to
// the owner, which stores it at once and then gives every object the stored record back
// (apply), so that only the fields that really changed are announced and a binding on
// another field is not evaluated again. A value that is refused changes nothing.
class SettingsObject : public QObject {
    Q_OBJECT
public:
    SettingsObject(SettingsContext& context, QObject* parent)
        : QObject(parent)
        , context_(context)
    {
    }

protected:
    // Refuses a checked value that holds a message: the message goes to the store's error,
    // and the field's own signal makes a control that shows the refused value show the
    // stored one again.
    template <typename T, typename Object>
    bool refused(const SettingsValues::Checked<T>& checked, void (Object::*fieldChanged)())
    {
        const SettingsValues::Refusal* refusal = std::get_if<SettingsValues::Refusal>(&checked);
        if (!refusal)
            return false;
        context_.refuse(refusal->message);
        (static_cast<Object*>(this)->*fieldChanged)();
        return true;
    }

    template <typename T>
    static const T& valueOf(const SettingsValues::Checked<T>& checked)
    {
        return std::get<T>(checked);
    }

    SettingsContext& context_;
};

// The record an object shows and the way back to its owner.
template <typename Record>
class SettingsRecord {
public:
    const Record& value() const { return value_; }

protected:
    SettingsRecord(Record value, std::function<void(const Record&)> commit)
        : value_(std::move(value))
        , commit_(std::move(commit))
    {
    }

    // Hands the record with one change to the owner.
    template <typename Edit>
    void edit(Edit change)
    {
        Record next = value_;
        change(next);
        commit_(next);
    }

    Record value_;
    std::function<void(const Record&)> commit_;
};

} // namespace rz
