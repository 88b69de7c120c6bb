/*
 * Maps each settings page to a title, symbol and colour name through one switch, and colour names
 * to RGB values through a separate table. The getters look the row up at each call and turn its
 * literals into Qt strings, while the identity comes from the enum's raw value. color() joins the
 * two lookups by name, so a colour name in the switch must be spelled as in the table or the page
 * turns grey.
 */
#include "ui/settings/SettingsCatalogue.h"

#include "store/records/RawEnum.h"

namespace rz {

namespace {

// Holds only pointers to literals, so returning it by value copies no text. The title is UTF-16
// for its umlauts; the other two are plain ASCII.
struct Row {
    const char16_t* title;
    const char* symbol;
    const char* color;
};

// With no default label, the compiler can warn about a page that has no row yet.
Row row(SettingsPage page)
{
    switch (page) {
    case SettingsPage::phone: return {u"Telefon & FRITZ!Box", "phone.fill", "green"};
    case SettingsPage::fritzData:
        return {u"FRITZ!Box-Daten", "externaldrive.connected.to.line.below.fill", "red"};
    case SettingsPage::audio: return {u"Mikrofon & Lautsprecher", "speaker.wave.2.fill", "pink"};
    case SettingsPage::ringtone: return {u"Klingelton", "bell.fill", "orange"};
    case SettingsPage::design: return {u"Design", "paintbrush.fill", "pink"};
    case SettingsPage::announcements: return {u"Ansagen, Wartemusik & Anrufbeantworter", "recordingtape", "indigo"};
    case SettingsPage::quickActions: return {u"Aktionstasten", "square.grid.3x3.fill", "mint"};
    case SettingsPage::schedule: return {u"Geschäftszeiten & Urlaub", "calendar.badge.clock", "teal"};
    case SettingsPage::filter: return {u"VIP & Sperrliste", "hand.raised.fill", "purple"};
    case SettingsPage::contacts: return {u"Kontakte", "person.crop.circle.fill", "gray"};
    case SettingsPage::notifications: return {u"Mitteilungen & Systemleiste", "bell.badge.fill", "red"};
    case SettingsPage::permissions: return {u"Zugriffe & Berechtigungen", "lock.shield.fill", "blue"};
    case SettingsPage::troubleshooting: return {u"Fehlersuche & Daten", "wrench.and.screwdriver.fill", "brown"};
    }
    // For a value outside the listed pages: empty texts and a colour name that systemColor()
    // knows.
    return {u"", "", "gray"};
}

} // namespace

QString SettingsCatalogue::id(SettingsPage page)
{
    return rawValue(page);
}

std::optional<SettingsPage> SettingsCatalogue::fromId(const QString& id)
{
    return fromRawValue<SettingsPage>(id);
}

QString SettingsCatalogue::title(SettingsPage page)
{
    return QString::fromUtf16(row(page).title);
}

QString SettingsCatalogue::symbol(SettingsPage page)
{
    return QString::fromLatin1(row(page).symbol);
}

QString SettingsCatalogue::colorName(SettingsPage page)
{
    return QString::fromLatin1(row(page).color);
}

QColor SettingsCatalogue::color(SettingsPage page)
{
    // For the phone page the row gives "green", which becomes 0x34C759.
    return systemColor(colorName(page));
}

QColor SettingsCatalogue::systemColor(const QString& name)
{
    // The usual system colours of a desktop phone's settings; one set for light and dark, so
    // that a page keeps its colour in both.
    static const struct {
        const char* name;
        // Written as 0xRRGGBB with no alpha byte; QColor::fromRgb ignores alpha and makes the
        // colour opaque.
        QRgb rgb;
    } colors[] = {
        {"green", 0x34C759}, {"red", 0xFF3B30},  {"pink", 0xFF2D55},   {"orange", 0xFF9500},
        {"indigo", 0x5856D6}, {"mint", 0x00C7BE}, {"teal", 0x30B0C7},   {"purple", 0xAF52DE},
        {"gray", 0x8E8E93},  {"blue", 0x007AFF}, {"brown", 0xA2845E},
    };
    for (const auto& c : colors) {
        // The comparison is case-sensitive, so "Green" falls through to the grey below.
        if (name == QLatin1String(c.name))
            return QColor::fromRgb(c.rgb);
    }
    // The same value as "gray" in the table; change both together, or unknown names get a
    // different grey.
    return QColor::fromRgb(0x8E8E93);
}

} // namespace rz
