#pragma once

#include "store/history/CallRecord.h"
#include "store/contacts/Contact.h"

namespace rz::test {

// Records for the store's tests with only the fields a test looks at set.

inline Contact person(const QString& first, const QString& last, const QString& phone = {}, const QString& email = {})
{
    Contact c;
    c.firstName = first;
    c.lastName = last;
    c.phone = phone;
    c.email = email;
    return c;
}

inline CallRecord call(const QString& number, CallDirection direction, TimePoint when, double duration = 0)
{
    CallRecord r;
    r.number = number;
    r.direction = direction;
    r.startedAt = when;
    r.duration = duration;
    return r;
}

inline CallRecord missedCall(const QString& number, TimePoint when)
{
    return call(number, CallDirection::missed, when);
}

} // namespace rz::test
