#pragma once

#include "store/contacts/ContactBook.h"
#include "store/contacts/ContactFilterModel.h"
#include "store/models/RecordFilterModel.h"
#include "store/models/RecordListModel.h"

#include <QtQml/qqml.h>

namespace rz {

// The store's contact side and its list models as QML reaches them (Store.contacts, its models
// and `filtered`): known to QML and qmllint by their properties, never made in QML.
struct ContactBookForeign {
    Q_GADGET
    QML_FOREIGN(rz::ContactBook)
    QML_ANONYMOUS
};

struct RecordListModelForeign {
    Q_GADGET
    QML_FOREIGN(rz::RecordListModel)
    QML_ANONYMOUS
};

struct RecordFilterModelForeign {
    Q_GADGET
    QML_FOREIGN(rz::RecordFilterModel)
    QML_ANONYMOUS
};

struct ContactFilterModelForeign {
    Q_GADGET
    QML_FOREIGN(rz::ContactFilterModel)
    QML_ANONYMOUS
};

} // namespace rz
