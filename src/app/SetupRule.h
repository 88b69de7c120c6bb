#pragma once

#include <QString>

namespace rz {

class Preferences;

// Whether the setup wizard opens when the main window first shows: not once the wizard was
// finished ("setupCompleted"); not either when the stored account is already complete, which
// then counts as finished and is stored so.
class SetupRule {
public:
    static QString completedKey();  // "setupCompleted"
    static bool wizardOpens(Preferences& preferences, bool accountComplete);
};

} // namespace rz
