#pragma once

#include "store/history/CallDirection.h"

#include <QString>

namespace rz {

// A call direction's German word and symbol name, in one place so that the call window, the
// history page, the tray panel and the history export all say the same.
struct CallDirectionTexts {
    // "Eingehend", "Ausgehend", "Verpasst".
    static QString word(CallDirection direction);
    // "phone.arrow.down.left", "phone.arrow.up.right", "phone.down.fill".
    static QString symbol(CallDirection direction);
};

} // namespace rz
