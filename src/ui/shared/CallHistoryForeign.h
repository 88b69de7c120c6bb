#pragma once

#include "store/blocking/BlockList.h"
#include "store/history/CallHistory.h"
#include "store/history/HistoryFilterModel.h"

#include <QtQml/qqml.h>

namespace rz {

// The store's history and block list as QML reaches them (Store.history, Store.blocking):
// known to QML and qmllint by their properties, never made in QML.
struct CallHistoryForeign {
    Q_GADGET
    QML_FOREIGN(rz::CallHistory)
    QML_ANONYMOUS
};

struct HistoryFilterModelForeign {
    Q_GADGET
    QML_FOREIGN(rz::HistoryFilterModel)
    QML_ANONYMOUS
};

struct BlockListForeign {
    Q_GADGET
    QML_FOREIGN(rz::BlockList)
    QML_ANONYMOUS
};

} // namespace rz
