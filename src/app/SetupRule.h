#pragma once

#include <QString>

#include <functional>

namespace rz {

class Preferences;

// Whether the setup wizard opens when the main window first shows: not once the wizard was
// finished ("setupCompleted"); not either when the stored account is already complete, which
// then counts as finished and is stored so.
class SetupRule {
public:
    static QString completedKey();  // "setupCompleted"
    static bool wizardOpens(Preferences& preferences, bool accountComplete);
    // The same, asking about the account only when the wizard was never finished.
    static bool wizardOpens(Preferences& preferences, const std::function<bool()>& accountComplete);
    // The wizard was ended with "Fertig" or "Probeanruf machen".
    static void markCompleted(Preferences& preferences);
};

} // namespace rz
