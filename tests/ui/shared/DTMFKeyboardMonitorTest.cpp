// Which key presses the DTMF keyboard monitor takes, and copying numbers.
#include "ui/shared/DTMFKeyboardMonitor.h"
#include "ui/shared/NumberCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

namespace rz {
namespace dtmf_keyboard_monitor_test {

// Checks which key presses are taken as DTMF tones and how a phone number reaches the clipboard.
// The key test hands built events straight to the monitor's filter, which answers with the
// character or, for a press it leaves alone, with an empty text. The copy tests work on the
// application's real clipboard, so they need a QGuiApplication and replace what was there.
TEST(DTMFKeyboardMonitor, TakesDigitsStarAndHashWithoutCtrlAltMeta)
{
    // Modifiers and text decide together. Ctrl, Alt or Meta rules a press out even with Shift
    // held, so shortcuts keep working during a call; the key code alone is not enough, as Key_5
    // with the text "55" shows.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        const char* taken;
    } cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", "5"},
        {Qt::Key_0, Qt::NoModifier, "0", "0"},
        {Qt::Key_9, Qt::KeypadModifier, "9", "9"},         // the number pad
        {Qt::Key_Asterisk, Qt::ShiftModifier, "*", "*"},   // Shift does not matter
        {Qt::Key_NumberSign, Qt::NoModifier, "#", "#"},
        {Qt::Key_5, Qt::ControlModifier, "5", ""},          // Ctrl+5 is never captured
        {Qt::Key_5, Qt::AltModifier, "5", ""},
        {Qt::Key_5, Qt::MetaModifier, "5", ""},
        {Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier, "5", ""},
        {Qt::Key_A, Qt::NoModifier, "a", ""},
        {Qt::Key_Plus, Qt::NoModifier, "+", ""},
        {Qt::Key_Return, Qt::NoModifier, "\r", ""},
        {Qt::Key_5, Qt::NoModifier, "55", ""},              // not exactly one character
        {Qt::Key_Shift, Qt::ShiftModifier, "", ""},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(DTMFKeyboardMonitor::dtmfCharacter(event).toStdString(), c.taken) << c.text << " " << int(c.modifiers);
    }
}

TEST(NumberCopy, CopiesTheTrimmedNumberReplacingTheClipboard)
{
    // Puts a known text on the clipboard first, so the check shows that it was replaced.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    NumberCopy::copy(QStringLiteral(" 030 1234567\n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "030 1234567");
    // A number of nothing but whitespace is trimmed to nothing and still replaces the clipboard;
    // the number copied before does not stay behind.
    NumberCopy::copy(QStringLiteral("  \n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST(NumberCopy, OffersNoCopyForAnAnonymousCaller)
{
    // Placeholders for a hidden caller count as no number, in English and in German, and so does a
    // null string.
    EXPECT_FALSE(NumberCopy::canCopy(QStringLiteral("anonymous")));
    EXPECT_FALSE(NumberCopy::canCopy(QString()));
    EXPECT_FALSE(NumberCopy::canCopy(QStringLiteral("Unbekannt")));
    EXPECT_TRUE(NumberCopy::canCopy(QStringLiteral("0301234")));
}

} // namespace dtmf_keyboard_monitor_test
} // namespace rz
