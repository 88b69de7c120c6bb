// The lines of the call diagnostics panel: their values, their marks and which appear.
#include "ui/shared/DiagnosticsRows.h"

#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

#include <optional>

namespace rz {
namespace diagnostics_rows_test {

// A healthy call a few seconds in: every line in order.
CallDiagnostics healthyCall()
{
    // The baseline for the tests below: each changes a few fields and expects just the matching
    // lines to change. Several values carry decimals to show the formatting, such as 4.26 ms,
    // which becomes "4.3", and 48000.7 Hz, which becomes "48000".
    CallDiagnostics d;
    d.codec = "G.722 HD (16 kHz)";
    d.localRTP = "192.168.178.20:40000";
    d.remoteRTP = "192.168.178.1:7078";
    d.lastSource = "192.168.178.1:7078";
    d.packetsSent = 250;
    d.packetsReceived = 248;
    d.jitterMs = 4.26;
    d.bufferedPackets = 3;
    d.microphonePermission = "erlaubt";
    d.automaticSwitching = "nicht verfügbar";
    // A reference, so the assignments below reach d itself; with a copy the returned call would
    // have no audio values.
    AudioIO::Stats& a = d.audio;
    a.running = a.captureRunning = true;
    a.inputDevice = "Headset";
    a.inputKind = "USB";
    a.inputSampleRate = 48000.7;
    a.inputChannels = 2;
    a.usedChannel = "Kanal 1";
    a.outputDevice = "Headset";
    a.outputKind = "USB";
    a.outputSampleRate = 48000;
    a.outputChannels = 2;
    a.converter = "FFmpeg (swresample)";
    a.rmsDB = -23.44f;
    a.peakDB = -8.06f;
    a.echoText = "einfach (Dämpfung)";
    a.noiseText = "Leicht";
    a.agc = true;
    a.agcGainDB = 3.26f;
    a.buffersPlayed = 240;
    return d;
}

DiagnosticsCallState connected()
{
    // Names the first two members and leaves the ringing and hold flags at their defaults. The
    // tests count on those being false, or the healthy call would not read "verbunden".
    return {RegistrationStatus::registered(), PhoneCallState::connected("0301234")};
}

std::optional<DiagnosticsRow> row(const std::vector<DiagnosticsRow>& rows, const char* label)
{
    // Labels contain umlauts, so the search text is decoded as UTF-8. No match gives an empty
    // optional, which is how the tests see that a line is absent.
    for (const DiagnosticsRow& r : rows) {
        if (r.label == QString::fromUtf8(label))
            return r;
    }
    return std::nullopt;
}

QStringList labels(const std::vector<DiagnosticsRow>& rows)
{
    // Keeps the order of the rows, so one comparison covers which lines appear and where.
    QStringList names;
    for (const DiagnosticsRow& r : rows)
        names.append(r.label);
    return names;
}

TEST(DiagnosticsRows, AHealthyCallShowsTheAlwaysShownLinesInOrderAllGreen)
{
    const auto rows = diagnosticsRows(healthyCall(), connected());
    // The full list of 24 labels, compared as a whole: a line that is added, dropped or moved
    // fails here, and so does an optional line that shows up with nothing to tell.
    EXPECT_EQ(labels(rows), (QStringList{"Anmeldung", "Gespräch", "Richtung", "Mikrofon-Erlaubnis", "Audio Input", "Input Format",
                                         "Audio Output", "Output Format", "Umrechnung", "Pegel", "Voice Processing", "AEC",
                                         "Noise Suppression", "AGC", "Automatic Switching", "Pakete gesendet",
                                         "Pakete empfangen", "Verloren / zu spät", "Jitter / Puffer", "Abgespielt", "Codec",
                                         "Computer (RTP)", "FRITZ!Box (RTP)", "Ton kommt von"}));
    for (const DiagnosticsRow& r : rows)
        EXPECT_TRUE(r.ok) << r.label.toStdString() << ": " << r.value.toStdString();
    EXPECT_EQ(row(rows, "Anmeldung")->value, "Verbunden – bereit zum Telefonieren");
    EXPECT_EQ(row(rows, "Gespräch")->value, "verbunden");
    EXPECT_EQ(row(rows, "Richtung")->value, "senden + empfangen");
    EXPECT_EQ(row(rows, "Audio Input")->value, "Headset (USB)");
    EXPECT_EQ(row(rows, "Input Format")->value, "48000 Hz · 2 Kanal · Kanal 1");
    EXPECT_EQ(row(rows, "Output Format")->value, "48000 Hz · 2 Kanal");
    // Levels round to one decimal, −23.44 to "-23.4" and −8.06 to "-8.1". The AGC gain below does
    // the same and adds a plus sign: 3.26 becomes "+3.3".
    EXPECT_EQ(row(rows, "Pegel")->value, "RMS -23.4 · Peak -8.1 dBFS · Clipping 0");
    EXPECT_EQ(row(rows, "Voice Processing")->value, "AUS");
    EXPECT_EQ(row(rows, "AGC")->value, "AN (+3.3 dB)");
    EXPECT_EQ(row(rows, "Automatic Switching")->value, "nicht verfügbar");
    EXPECT_EQ(row(rows, "Jitter / Puffer")->value, "4.3 ms / 3 Pakete");
}

TEST(DiagnosticsRows, OptionalLinesAppearWithSomethingToTell)
{
    CallDiagnostics d = healthyCall();
    d.audio.lastError = "Mikrofon nicht verfügbar";
    d.audio.planReason = "Headset erkannt";
    d.packetsConcealed = 3;
    d.packetsReordered = 1;
    d.packetsMalformed = 2;
    d.packetsIgnored = 5;
    d.ignoredType = 13;
    d.audio.outputRestarts = 1;
    // Adds no line of its own; it changes the value of the "Voice Processing" line, which is there
    // in any case.
    d.audio.voiceProcessing = true;
    const auto rows = diagnosticsRows(d, connected());
    // The 24 lines of a healthy call plus six optional ones: audio error, reason, concealed or
    // reordered packets, malformed packets, ignored packets, and drops or restarts.
    EXPECT_EQ(rows.size(), 30u);
    // The error comes fifth, right after the microphone permission and ahead of the device lines,
    // so it pushes "Audio Input" from index 4 to 5.
    EXPECT_EQ(rows[4].label, "Audio-Fehler");
    EXPECT_FALSE(rows[4].ok);
    EXPECT_EQ(row(rows, "Begründung")->value, "Headset erkannt");
    EXPECT_EQ(row(rows, "PLC / Neu sortiert")->value, "3 / 1");
    EXPECT_EQ(row(rows, "Fehlerhafte Pakete")->value, "2 (verworfen)");
    EXPECT_FALSE(row(rows, "Fehlerhafte Pakete")->ok);
    EXPECT_EQ(row(rows, "Pakete ignoriert")->value, "5 (Typ 13)");
    EXPECT_FALSE(row(rows, "Pakete ignoriert")->ok);
    // One of the two counters is enough to bring up the line, and the other then shows as 0.
    EXPECT_EQ(row(rows, "Verworfen / Neustarts")->value, "0 / 1");
    EXPECT_EQ(row(rows, "Voice Processing")->value, "AN (WebRTC)");
}

// The counters of one call together with the marks expected for them. Lost and late packets are
// given apart because the limit applies to their sum.
struct LimitCase {
    const char* name;
    std::int64_t received, lost, late, concealed;
    double jitter;
    bool lossOk;
    std::optional<bool> concealOk;  // none: the line is absent
    bool jitterOk;
};

TEST(DiagnosticsRows, LossConcealmentAndJitterLimits)
{
    // The rows fit a loss limit of 2 % of the received packets, but at least 20, and the sum must
    // stay below it: 5000 received give 100, so 60 + 39 passes and 60 + 40 does not. Concealment
    // works alike with 1 % and at least 10: 1200 received give 12, while 500 would give 5 and are
    // raised to 10. The floors keep a few early losses from marking a young call.
    const LimitCase cases[] = {
        {"999 received allow 19", 999, 10, 9, 0, 1.0, true, std::nullopt, true},
        {"999 received, 20 is too many", 999, 10, 10, 0, 1.0, false, std::nullopt, true},
        {"1000 received give 20", 1000, 19, 0, 0, 1.0, true, std::nullopt, true},
        {"1000 received, 20 is too many", 1000, 20, 0, 0, 1.0, false, std::nullopt, true},
        {"5000 received give 100", 5000, 60, 39, 0, 1.0, true, std::nullopt, true},
        {"5000 received, 100 is too many", 5000, 60, 40, 0, 1.0, false, std::nullopt, true},
        {"1200 received, 11 concealed", 1200, 0, 0, 11, 1.0, true, true, true},
        {"1200 received, 12 concealed", 1200, 0, 0, 12, 1.0, true, false, true},
        {"early in the call, 9 concealed", 500, 0, 0, 9, 1.0, true, true, true},
        {"early in the call, 10 concealed", 500, 0, 0, 10, 1.0, true, false, true},
        {"jitter just below 30", 500, 0, 0, 0, 29.99, true, std::nullopt, true},
        {"jitter exactly 30.0", 500, 0, 0, 0, 30.0, true, std::nullopt, false},
    };
    for (const LimitCase& c : cases) {
        // Starts from a healthy call on each pass, so no counter of the case before is left over.
        CallDiagnostics d = healthyCall();
        d.packetsReceived = c.received;
        d.packetsLost = c.lost;
        d.packetsLate = c.late;
        d.packetsConcealed = c.concealed;
        d.jitterMs = c.jitter;
        const auto rows = diagnosticsRows(d, connected());
        EXPECT_EQ(row(rows, "Verloren / zu spät")->ok, c.lossOk) << c.name;
        const auto conceal = row(rows, "PLC / Neu sortiert");
        // Presence is checked apart from the mark. With nothing concealed or reordered the line is
        // missing, which is not the same as a line marked bad.
        EXPECT_EQ(conceal.has_value(), c.concealOk.has_value()) << c.name;
        if (conceal && c.concealOk) {
            EXPECT_EQ(conceal->ok, *c.concealOk) << c.name;
        }
        EXPECT_EQ(row(rows, "Jitter / Puffer")->ok, c.jitterOk) << c.name;
    }
    CallDiagnostics d = healthyCall();
    // The text has one decimal, so 29.99 prints as "30.0" as well; the mark goes by the unrounded
    // value, and the two calls can look alike but be marked differently.
    d.jitterMs = 30.0;
    EXPECT_EQ(row(diagnosticsRows(d, connected()), "Jitter / Puffer")->value, "30.0 ms / 3 Pakete");
}

TEST(DiagnosticsRows, LevelsPeaksAndClipping)
{
    CallDiagnostics d = healthyCall();
    d.audio.rmsDB = -120;
    d.audio.peakDB = -120;
    auto level = row(diagnosticsRows(d, connected()), "Pegel");
    EXPECT_EQ(level->value, "RMS −∞ · Peak −∞ dBFS · Clipping 0");
    EXPECT_FALSE(level->ok);
    // RMS and peak are formatted independently, so one can read −∞ beside a number. The mark
    // depends on the peak, which has to lie above −60: at −60.0 the line is bad, at −59.9 it is in
    // order.
    d.audio.rmsDB = -119.0f;
    d.audio.peakDB = -60.0f;  // exactly −60 is too quiet
    level = row(diagnosticsRows(d, connected()), "Pegel");
    EXPECT_EQ(level->value, "RMS −∞ · Peak -60.0 dBFS · Clipping 0");
    EXPECT_FALSE(level->ok);
    d.audio.peakDB = -59.9f;
    EXPECT_TRUE(row(diagnosticsRows(d, connected()), "Pegel")->ok);
    // Clipping is judged on its own: the peak is still in range here, and one clipped sample alone
    // marks the line.
    d.audio.clipCount = 1;  // any clipped sample
    EXPECT_FALSE(row(diagnosticsRows(d, connected()), "Pegel")->ok);
}

TEST(DiagnosticsRows, IgnoredPacketsWithoutARecordedTypeShowAQuestionMark)
{
    CallDiagnostics d = healthyCall();
    // The baseline records no packet type, so the line shows a question mark where the test above
    // shows 13.
    d.packetsIgnored = 4;
    EXPECT_EQ(row(diagnosticsRows(d, connected()), "Pakete ignoriert")->value, "4 (Typ ?)");
}

TEST(DiagnosticsRows, BeforeTheFirstPacketTheFarEndIsUnknown)
{
    CallDiagnostics d = healthyCall();
    // Before anything arrives, both addresses hold a dash as placeholder instead of being empty.
    // The marks have to recognise that text, since a plain test for emptiness would pass it.
    d.remoteRTP = "– (noch unbekannt)";
    d.lastSource = "–";
    d.packetsReceived = 0;
    const auto rows = diagnosticsRows(d, connected());
    EXPECT_FALSE(row(rows, "FRITZ!Box (RTP)")->ok);
    EXPECT_FALSE(row(rows, "Ton kommt von")->ok);
    EXPECT_FALSE(row(rows, "Pakete empfangen")->ok);
}

TEST(DiagnosticsRows, DirectionIsInOrderWhileACallIsHeld)
{
    // A direction is not good or bad by itself. "nur empfangen" is in order when the far end holds
    // the call and a fault when nobody does; likewise "pausiert" needs a hold of our own to be in
    // order.
    struct Case {
        MediaDirection direction;
        bool isHeld, remoteHeld, ok;
        const char* text;
    } cases[] = {
        {MediaDirection::sendonly, true, false, true, "nur senden"},
        {MediaDirection::inactive, true, false, true, "pausiert"},
        {MediaDirection::recvonly, false, true, true, "nur empfangen"},
        {MediaDirection::recvonly, false, false, false, "nur empfangen"},
        {MediaDirection::inactive, false, false, false, "pausiert"},
    };
    for (const Case& c : cases) {
        CallDiagnostics d = healthyCall();
        d.direction = c.direction;
        DiagnosticsCallState call = connected();
        call.isHeld = c.isHeld;
        call.remoteHeld = c.remoteHeld;
        const auto direction = row(diagnosticsRows(d, call), "Richtung");
        EXPECT_EQ(direction->value, QString::fromUtf8(c.text));
        EXPECT_EQ(direction->ok, c.ok) << c.text;
    }
}

TEST(DiagnosticsRows, RegistrationAndCallStateTexts)
{
    DiagnosticsCallState call = connected();
    // A failed registration shows its own message in place of a fixed text. An empty message
    // therefore gives an empty line, as the last check of this test shows.
    call.registration = RegistrationStatus::failed("Benutzername oder Passwort falsch.");
    const auto first = diagnosticsRows(healthyCall(), call).front();
    EXPECT_EQ(first.value, "Benutzername oder Passwort falsch.");
    EXPECT_FALSE(first.ok);

    // The order of the questions matters when several flags are set. The row with all three hold
    // flags reads as still being negotiated; without the pending one, our own hold wins over the
    // far end's. Ringing at the far end changes the text of an outgoing call.
    struct Case {
        PhoneCallState state;
        bool remoteRinging, holdPending, isHeld, remoteHeld;
        const char* text;
    } cases[] = {
        {PhoneCallState::calling("1"), false, false, false, false, "wird gewählt"},
        {PhoneCallState::calling("1"), true, false, false, false, "es klingelt"},
        {PhoneCallState::ringing("1"), false, false, false, false, "eingehend, klingelt"},
        {PhoneCallState::connected("1"), false, true, true, true, "verbunden – Halten wird ausgehandelt"},
        {PhoneCallState::connected("1"), false, false, true, true, "gehalten (von dir)"},
        {PhoneCallState::connected("1"), false, false, false, true, "gehalten (von der Gegenseite)"},
        {PhoneCallState::connected("1"), false, false, false, false, "verbunden"},
        {PhoneCallState::idle(), false, false, false, false, "kein Gespräch"},
    };
    for (const Case& c : cases) {
        const DiagnosticsCallState state{RegistrationStatus::registered(), c.state, c.remoteRinging, c.holdPending, c.isHeld,
                                         c.remoteHeld};
        EXPECT_EQ(callStateText(state), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(registrationText(RegistrationStatus::off()), "Nicht verbunden");
    EXPECT_EQ(registrationText(RegistrationStatus::registering()), "Verbinde mit der FRITZ!Box …");
    EXPECT_EQ(registrationText(RegistrationStatus::failed("")), "");
}

TEST(DiagnosticsRows, TheLastEightLogEntriesOldestFirst)
{
    std::vector<SIPLogEntry> log;
    // A log shorter than eight entries comes back whole, so zero gives none and five give five;
    // the count must not reach back before the start.
    EXPECT_TRUE(lastLogEntries(log).empty());
    for (int i = 0; i < 5; ++i)
        log.push_back({std::to_string(i), {}, i % 2 == 0, "REGISTER", ""});
    EXPECT_EQ(lastLogEntries(log).size(), 5u);
    // Goes on at 5 so that each id equals its position. With 300 entries the last eight begin at
    // 300 − 8 = 292 and end at 299, still in the order they were logged.
    for (int i = 5; i < 300; ++i)
        log.push_back({std::to_string(i), {}, i % 2 == 0, "REGISTER", ""});
    const auto last = lastLogEntries(log);
    ASSERT_EQ(last.size(), 8u);
    EXPECT_EQ(last.front().id, "292");
    EXPECT_EQ(last.back().id, "299");
}

} // namespace diagnostics_rows_test
} // namespace rz
