#pragma once

#include "router/FritzBoxSync.h"

#include <optional>

namespace rz {

// Puts the router's call list, its messages and the sync's state into a FritzBoxSync without
// a router, as a finished or running sync would leave them.
class FritzBoxSyncTestPeer {
public:
    static void setCalls(FritzBoxSync& sync, const QList<BoxCall>& calls) { sync.setCalls(calls); }
    static void setMessages(FritzBoxSync& sync, const QList<BoxMessage>& messages) { sync.setMessages(messages); }
    static void setSyncing(FritzBoxSync& sync, bool on) { sync.setIsSyncing(on); }
    static void setLastError(FritzBoxSync& sync, const std::optional<QString>& text) { sync.setLastError(text); }
};

} // namespace rz
