/*
 * Holds the expected settings pages in one table and compares each catalogue function with it. The
 * rows stand in the order of the SettingsPage enum, and the first test counts along to prove it.
 * That test also takes each id back to its page and looks its symbol up in the symbol map. The
 * second test gives near misses of the ids, which have to find no page.
 */
#include "ui/settings/SettingsCatalogue.h"
#include "app/look/SymbolMap.h"

#include <gtest/gtest.h>

namespace rz {
namespace settings_catalogue_test {

struct Entry {
    SettingsPage page;
    const char* id;
    // UTF-16 literals keep the umlauts in the titles independent of the narrow character set; the
    // ids, symbols and colour names are plain ASCII.
    const char16_t* title;
    const char* symbol;
    const char* color;
};

// A new page needs a row at its place in the enum, and the count at the end of the first test has
// to grow with it.
const Entry catalogue[] = {
    {SettingsPage::phone, "phone", u"Telefon & FRITZ!Box", "phone.fill", "green"},
    {SettingsPage::fritzData, "fritzData", u"FRITZ!Box-Daten", "externaldrive.connected.to.line.below.fill", "red"},
    {SettingsPage::audio, "audio", u"Mikrofon & Lautsprecher", "speaker.wave.2.fill", "pink"},
    {SettingsPage::ringtone, "ringtone", u"Klingelton", "bell.fill", "orange"},
    {SettingsPage::design, "design", u"Design", "paintbrush.fill", "pink"},
    {SettingsPage::announcements, "announcements", u"Ansagen, Wartemusik & Anrufbeantworter", "recordingtape", "indigo"},
    {SettingsPage::quickActions, "quickActions", u"Aktionstasten", "square.grid.3x3.fill", "mint"},
    {SettingsPage::schedule, "schedule", u"Geschäftszeiten & Urlaub", "calendar.badge.clock", "teal"},
    {SettingsPage::filter, "filter", u"VIP & Sperrliste", "hand.raised.fill", "purple"},
    {SettingsPage::contacts, "contacts", u"Kontakte", "person.crop.circle.fill", "gray"},
    {SettingsPage::notifications, "notifications", u"Mitteilungen & Systemleiste", "bell.badge.fill", "red"},
    {SettingsPage::permissions, "permissions", u"Zugriffe & Berechtigungen", "lock.shield.fill", "blue"},
    {SettingsPage::troubleshooting, "troubleshooting", u"Fehlersuche & Daten", "wrench.and.screwdriver.fill", "brown"},
};

TEST(SettingsCatalogue, EveryPageHasItsIdentityTitleSymbolAndColourInDeclarationOrder)
{
    int index = 0;
    for (const Entry& e : catalogue) {
        SCOPED_TRACE(e.id);
        // The enum values have to run from 0 without gaps: phone is 0 and troubleshooting, the
        // thirteenth row, is 12. Swapping two rows or two enum values fails here.
        EXPECT_EQ(int(e.page), index++) << "declaration order";
        EXPECT_EQ(SettingsCatalogue::id(e.page), QLatin1String(e.id));
        // The way back from the id has to give the same page, so no two pages in the table can
        // share an id.
        EXPECT_EQ(SettingsCatalogue::fromId(QLatin1String(e.id)), e.page);
        EXPECT_EQ(SettingsCatalogue::title(e.page), QString::fromUtf16(e.title));
        EXPECT_EQ(SettingsCatalogue::symbol(e.page), QLatin1String(e.symbol));
        // A symbol name that the map does not know gives a null pointer, so a typing error in a
        // name shows up here and not as a missing icon.
        EXPECT_NE(SymbolMap::find(SettingsCatalogue::symbol(e.page)), nullptr) << "a glyph for the symbol";
        EXPECT_EQ(SettingsCatalogue::colorName(e.page), QLatin1String(e.color));
        EXPECT_TRUE(SettingsCatalogue::color(e.page).isValid());
    }
    EXPECT_EQ(index, 13);
    // Pages that share a colour share the very colour.
    EXPECT_EQ(SettingsCatalogue::color(SettingsPage::fritzData), SettingsCatalogue::color(SettingsPage::notifications));
    EXPECT_EQ(SettingsCatalogue::color(SettingsPage::audio), SettingsCatalogue::color(SettingsPage::design));
    // Green and red have to differ; without this, a catalogue that gave every page one colour
    // would pass the two checks above.
    EXPECT_NE(SettingsCatalogue::color(SettingsPage::phone), SettingsCatalogue::color(SettingsPage::fritzData));
}

TEST(SettingsCatalogue, AnIdentityMustMatchExactly)
{
    // Case and blanks count: "fritzdata" misses the capital D of "fritzData". "0" shows that the
    // number of a page is not taken as its id. A refusal is an empty optional, so it cannot be
    // mistaken for phone, whose value is 0.
    for (const char* text : {"Phone", " phone", "phone ", "", "PHONE", "fritzdata", "settings", "0"})
        EXPECT_FALSE(SettingsCatalogue::fromId(QString::fromLatin1(text)).has_value()) << text;
}

} // namespace settings_catalogue_test
} // namespace rz
