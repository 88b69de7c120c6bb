.pragma library

// The pages of the main window, for the checks and pictures that walk them all: the sidebar's
// sections in their order, and the pages the settings home opens, in its order.

function sections() {
    return ["overview", "favorites", "contacts", "history", "messages", "dial", "settings"]
}

function settingsPages() {
    return ["phone", "fritzData", "audio", "ringtone", "design", "announcements", "quickActions",
            "schedule", "filter", "contacts", "notifications", "permissions", "troubleshooting"]
}
