/*
 * Translates the symbol names of the views into characters of the icon font. The rows sit in a
 * constant array; index() builds a hash over them once, find() looks a name up there, and glyph()
 * turns the row it finds into text that can be drawn with SymbolFont::font(). all() bypasses the
 * hash and exposes the array itself. Nothing is changed after the hash is built, and the pointers
 * and the span handed out refer to the array, so they stay valid for the whole run of the program.
 */
#include "app/look/SymbolMap.h"

#include <QHash>

namespace rz {

namespace {

// The symbol names the views use (the names of the design, kept as they are) and the glyph
// of the Material Icons font that stands for each: its name in the font and its code point.
// A view that needs a new symbol adds a row here; a test checks that every name used in QML
// and C++ has a row and that its glyph is in the font.
constexpr SymbolMap::Entry entries[] = {
    {"airplane", "flight", 0xe539},
    {"airplayaudio", "airplay", 0xe055},
    {"airpodspro", "headphones", 0xf01f},
    {"arrow.clockwise", "refresh", 0xe5d5},
    {"arrow.down", "arrow_downward", 0xe5db},
    {"arrow.down.left", "south_west", 0xf1e5},
    {"arrow.down.left.circle.fill", "call_received", 0xe0b5},
    {"arrow.left.arrow.right", "swap_horiz", 0xe8d4},
    {"arrow.triangle.2.circlepath", "sync", 0xe627},
    {"arrow.turn.up.right", "turn_right", 0xebab},
    {"arrow.up", "arrow_upward", 0xe5d8},
    {"arrow.up.right", "north_east", 0xf1e1},
    {"arrow.up.right.circle.fill", "call_made", 0xe0b2},
    {"arrow.uturn.backward.circle.fill", "settings_backup_restore", 0xe8ba},
    {"bell.badge", "notifications_active", 0xe7f7},
    {"bell.badge.fill", "notifications_active", 0xe7f7},
    {"bell.fill", "notifications", 0xe7f4},
    {"bolt.fill", "bolt", 0xea0b},
    {"bolt.horizontal.circle", "offline_bolt", 0xe932},
    {"calendar", "calendar_today", 0xe935},
    {"calendar.badge.clock", "event", 0xe878},
    {"checklist", "playlist_add_check", 0xe065},
    {"checkmark", "check", 0xe5ca},
    {"checkmark.circle", "check_circle_outline", 0xe92d},
    {"checkmark.circle.fill", "check_circle", 0xe86c},
    {"chevron.down", "expand_more", 0xe5cf},
    {"chevron.left", "chevron_left", 0xe5cb},
    {"chevron.right", "chevron_right", 0xe5cc},
    {"circle", "radio_button_unchecked", 0xe836},
    {"circle.grid.3x3", "dialpad", 0xe0bc},
    {"circle.grid.3x3.fill", "dialpad", 0xe0bc},
    {"clock", "schedule", 0xe8b5},
    {"clock.arrow.circlepath", "history", 0xe889},
    {"clock.badge.checkmark", "event_available", 0xe614},
    {"delete.left", "backspace", 0xe14a},
    {"desktopcomputer", "computer", 0xe30a},
    {"display", "monitor", 0xef5b},
    {"doc.on.doc", "content_copy", 0xe14d},
    {"door.left.hand.open", "meeting_room", 0xeb4f},
    {"ellipsis.circle", "more_horiz", 0xe5d3},
    {"envelope", "email", 0xe0be},
    {"exclamationmark.circle", "error_outline", 0xe001},
    {"exclamationmark.circle.fill", "error", 0xe000},
    {"exclamationmark.triangle", "warning_amber", 0xf083},
    {"exclamationmark.triangle.fill", "warning", 0xe002},
    {"externaldrive.connected.to.line.below.fill", "lan", 0xeb2f},
    {"eye", "visibility", 0xe8f4},
    {"eye.slash", "visibility_off", 0xe8f5},
    {"flame", "local_fire_department", 0xef55},
    {"folder.fill", "folder", 0xe2c7},
    {"gearshape.fill", "settings", 0xe8b8},
    {"hand.raised.fill", "front_hand", 0xe769},
    {"headphones", "headphones", 0xf01f},
    {"hourglass", "hourglass_empty", 0xe88b},
    {"house.fill", "home", 0xe88a},
    {"info.circle", "info_outline", 0xe88f},
    {"key.fill", "vpn_key", 0xe0da},
    {"keyboard", "keyboard", 0xe312},
    {"lightbulb", "lightbulb_outline", 0xe90f},
    {"lightbulb.fill", "lightbulb", 0xe0f0},
    {"list.bullet.rectangle", "view_list", 0xe8ef},
    {"lock.shield.fill", "security", 0xe32a},
    {"magnifyingglass", "search", 0xe8b6},
    {"mic", "mic_none", 0xe02a},
    {"mic.fill", "mic", 0xe029},
    {"mic.slash.fill", "mic_off", 0xe02b},
    {"minus.circle", "remove_circle_outline", 0xe15d},
    {"moon.fill", "dark_mode", 0xe51c},
    {"network", "language", 0xe894},
    {"note.text", "notes", 0xe26c},
    {"paintbrush.fill", "brush", 0xe3ae},
    {"pause.circle", "pause_circle_outline", 0xe036},
    {"pause.circle.fill", "pause_circle_filled", 0xe035},
    {"pause.fill", "pause", 0xe034},
    {"person.2", "people_outline", 0xe7fc},
    {"person.2.fill", "people", 0xe7fb},
    {"person.badge.plus", "person_add", 0xe7fe},
    {"person.crop.circle", "account_circle", 0xe853},
    {"person.crop.circle.badge.checkmark", "how_to_reg", 0xe174},
    {"person.crop.circle.fill", "account_circle", 0xe853},
    {"person.crop.square.filled.and.at.rectangle", "contact_mail", 0xe0d0},
    {"person.fill.questionmark", "person_search", 0xf106},
    {"person.text.rectangle", "contact_page", 0xf22e},
    {"phone", "phone", 0xe0cd},
    {"phone.arrow.down.left", "call_received", 0xe0b5},
    {"phone.arrow.right", "phone_forwarded", 0xe61c},
    {"phone.arrow.up.right", "call_made", 0xe0b2},
    {"phone.badge.waveform.fill", "phone_in_talk", 0xe61d},
    {"phone.circle.fill", "phone", 0xe0cd},
    {"phone.connection", "settings_phone", 0xe8c5},
    {"phone.down", "call_end", 0xe0b1},
    {"phone.down.circle", "call_end", 0xe0b1},
    {"phone.down.fill", "call_end", 0xe0b1},
    {"phone.fill", "phone", 0xe0cd},
    {"play.circle", "play_circle_outline", 0xe039},
    {"play.circle.fill", "play_circle_filled", 0xe038},
    {"play.fill", "play_arrow", 0xe037},
    {"plus.circle.fill", "add_circle", 0xe147},
    {"plus.rectangle.on.rectangle", "library_add", 0xe02e},
    {"questionmark.circle", "help_outline", 0xe8fd},
    {"record.circle", "radio_button_checked", 0xe837},
    {"recordingtape", "voicemail", 0xe0d9},
    {"safari", "explore", 0xe87a},
    {"sidebar.left", "view_sidebar", 0xf114},
    {"slider.horizontal.3", "tune", 0xe429},
    {"slider.vertical.3", "tune", 0xe429},
    {"speaker.fill", "volume_mute", 0xe04e},
    {"speaker.wave.2", "volume_down", 0xe04d},
    {"speaker.wave.2.fill", "volume_down", 0xe04d},
    {"speaker.wave.3", "volume_up", 0xe050},
    {"speaker.wave.3.fill", "volume_up", 0xe050},
    {"square.and.arrow.up", "ios_share", 0xe6b8},
    {"square.grid.3x3.fill", "dialpad", 0xe0bc},
    {"star", "star_border", 0xe83a},
    {"star.circle.fill", "stars", 0xe8d0},
    {"star.fill", "star", 0xe838},
    {"stop.circle.fill", "stop_circle", 0xef71},
    {"stop.fill", "stop", 0xe047},
    {"text.bubble.fill", "chat", 0xe0b7},
    {"timer", "timer", 0xe425},
    {"trash", "delete", 0xe872},
    {"wand.and.stars", "auto_fix_high", 0xe663},
    {"waveform", "graphic_eq", 0xe1b8},
    {"waveform.badge.mic", "keyboard_voice", 0xe31d},
    {"wifi", "wifi", 0xe63e},
    {"wifi.router", "router", 0xe328},
    {"wifi.router.fill", "router", 0xe328},
    {"wrench.and.screwdriver.fill", "build", 0xe869},
    {"xmark.circle", "highlight_off", 0xe888},
    {"xmark.circle.fill", "cancel", 0xe5c9},
    {"xmark.octagon", "dangerous", 0xe99a},
};

// Maps each symbol name to its row, so that a lookup does not have to walk the array. The hash
// stores pointers into the array instead of copies of the rows, which works because the array has
// static storage and its rows never move.
const QHash<QString, const SymbolMap::Entry*>& index()
{
    // The lambda runs on the first call only, and C++ guarantees that this initialisation happens
    // once even when several threads arrive together. Later calls just read the finished hash.
    static const QHash<QString, const SymbolMap::Entry*> byName = [] {
        QHash<QString, const SymbolMap::Entry*> names;
        // The order of the rows does not matter for lookups, but the names have to be unique:
        // insert() replaces the value of an existing key, so of two rows with the same symbol the
        // later one would win and the earlier one would be reachable only through all(). Several
        // symbols may share a glyph, as "phone", "phone.fill" and "phone.circle.fill" do with
        // 0xe0cd.
        for (const SymbolMap::Entry& entry : entries)
            names.insert(QString::fromLatin1(entry.symbol), &entry);
        return names;
    }();
    return byName;
}

} // namespace

// The match is exact and case-sensitive: "phone.fill" finds its row, while "Phone.fill" or
// "phone.fill " with a trailing blank gives a null pointer. The row belongs to the table, so the
// caller must not delete it.
const SymbolMap::Entry* SymbolMap::find(const QString& symbol)
{
    return index().value(symbol, nullptr);
}

// For example, "mic.fill" leads to the row with 0xe029 and gives a text of length one holding that
// character. The text is only meaningful in the icon font, because these code points lie in
// Unicode's private use area, where other fonts have no agreed shapes.
QString SymbolMap::glyph(const QString& symbol)
{
    const Entry* entry = find(symbol);
    // One QChar is enough because a codepoint is a single 16-bit unit. A glyph above 0xFFFF would
    // need a surrogate pair and a wider field in Entry. The empty text for an unknown name is what
    // SymbolFont::image() tests before it paints.
    return entry ? QString(QChar(entry->codepoint)) : QString();
}

// Gives the rows in the order they are written above, for code that has to go through the whole
// table instead of asking for one name.
std::span<const SymbolMap::Entry> SymbolMap::all()
{
    // The span takes its length from the array type, so a new row is included without a count to
    // maintain.
    return entries;
}

} // namespace rz
