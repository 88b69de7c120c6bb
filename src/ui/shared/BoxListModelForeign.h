#pragma once

#include "router/BoxListModel.h"

#include <QtQml/qqml.h>

namespace rz {

// The type of the router's lists (FritzBox.calls, FritzBox.messages, with their counts) made
// known to QML's tools, so that qmllint checks what views read of it; views never create one.
struct BoxListModelForeign {
    Q_GADGET
    QML_FOREIGN(rz::BoxListModel)
    QML_ANONYMOUS
};

} // namespace rz
