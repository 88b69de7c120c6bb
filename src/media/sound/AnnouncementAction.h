#pragma once

namespace rz {

// What follows a greeting: record a message, end the call, or let the caller through.
// Stored as the case name ("record", "hangUp", "ringThrough"); the model publishes the same
// cases to QML through AnnouncementActionEnum.
enum class AnnouncementAction { record, hangUp, ringThrough };

} // namespace rz
