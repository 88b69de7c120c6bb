#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

namespace rz {

// Keeps one object per record of a list across changes of the list: an object whose record
// is still there is given its new value and keeps its identity (so QML bindings on it stay),
// new records get new objects, objects of records that are gone are deleted. Returns
// whether the list of objects changed.
template <typename Object, typename Record, typename Make>
bool reconcileById(QList<Object*>& objects, const QList<Record>& records, Make make)
{
    QHash<QUuid, Object*> byId;
    for (Object* object : objects)
        byId.insert(object->value().id, object);
    QList<Object*> next;
    next.reserve(records.size());
    for (const Record& record : records) {
        Object* object = byId.take(record.id);
        if (object)
            object->apply(record);
        else
            object = make(record);
        next.append(object);
    }
    // QML may still be on its way out of a binding that holds one.
    for (Object* gone : std::as_const(byId))
        gone->deleteLater();
    bool changed = next != objects;
    objects = std::move(next);
    return changed;
}

} // namespace rz
