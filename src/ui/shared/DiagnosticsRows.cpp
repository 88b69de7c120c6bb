/*
 * Turns the media figures and states of one call into labelled text rows, each with a flag that
 * tells whether its value counts as good. Small formatters handle single values; diagnosticsRows()
 * calls them and fixes the order. The functions read nothing but their arguments and keep no state
 * between calls. Some rows appear only when they have something to tell, so a row's index can
 * differ from one refresh to the next.
 */
#include "DiagnosticsRows.h"

#include <cmath>

namespace rz {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

QString number(std::int64_t value)
{
    return QString::number(value);
}

// Rates are shown as whole numbers with the fraction dropped.
QString wholeHz(double rate)
{
    // Converting NaN or infinity to an integer is undefined, so both are shown as "0". 44100.7
    // becomes "44100".
    return std::isfinite(rate) ? QString::number(static_cast<long long>(std::trunc(rate))) : QStringLiteral("0");
}

QString directionText(MediaDirection direction)
{
    switch (direction) {
    case MediaDirection::sendrecv: return QStringLiteral("senden + empfangen");
    case MediaDirection::sendonly: return QStringLiteral("nur senden");
    case MediaDirection::recvonly: return QStringLiteral("nur empfangen");
    case MediaDirection::inactive: return QStringLiteral("pausiert");
    }
    return QStringLiteral("pausiert");
}

} // namespace

QString registrationText(const RegistrationStatus& registration)
{
    switch (registration.state()) {
    case RegistrationStatus::State::off: return QStringLiteral("Nicht verbunden");
    case RegistrationStatus::State::registering: return QStringLiteral("Verbinde mit der FRITZ!Box …");
    case RegistrationStatus::State::registered: return QStringLiteral("Verbunden – bereit zum Telefonieren");
    case RegistrationStatus::State::failed: return text(registration.message());
    }
    return {};
}

QString callStateText(const DiagnosticsCallState& call)
{
    switch (call.state.kind()) {
    case PhoneCallState::Kind::calling:
        return call.remoteRinging ? QStringLiteral("es klingelt") : QStringLiteral("wird gewählt");
    case PhoneCallState::Kind::ringing: return QStringLiteral("eingehend, klingelt");
    case PhoneCallState::Kind::connected:
        // The order sets the precedence: a hold still being negotiated hides both held states, and
        // when both sides hold, the local one is named.
        if (call.holdPending)
            return QStringLiteral("verbunden – Halten wird ausgehandelt");
        if (call.isHeld)
            return QStringLiteral("gehalten (von dir)");
        if (call.remoteHeld)
            return QStringLiteral("gehalten (von der Gegenseite)");
        return QStringLiteral("verbunden");
    case PhoneCallState::Kind::idle: return QStringLiteral("kein Gespräch");
    }
    return {};
}

QString levelText(double dB)
{
    // Written as a negation so that NaN, for which each comparison is false, also ends here.
    // Exactly -119.0 still shows "−∞"; -42.34 shows "-42.3".
    if (!(dB > -119.0))
        return QStringLiteral("−∞");
    return QString::number(dB, 'f', 1);
}

std::vector<SIPLogEntry> lastLogEntries(const std::vector<SIPLogEntry>& log, std::size_t count)
{
    // The sizes are unsigned, so a short log must not reach the subtraction, which would wrap
    // around. With 11 entries and a count of 8, first is 3 and entries 3 to 10 are copied in their
    // order.
    const std::size_t first = log.size() > count ? log.size() - count : 0;
    return {log.begin() + static_cast<std::ptrdiff_t>(first), log.end()};
}

std::vector<DiagnosticsRow> diagnosticsRows(const CallDiagnostics& d, const DiagnosticsCallState& call)
{
    const AudioIO::Stats& a = d.audio;
    std::vector<DiagnosticsRow> rows;
    // The labels are UTF-8 literals with umlauts, hence fromUtf8(). A row whose flag is the
    // constant true merely informs and cannot turn bad.
    auto add = [&rows](const char* label, QString value, bool ok) {
        rows.push_back({QString::fromUtf8(label), std::move(value), ok});
    };

    add("Anmeldung", registrationText(call.registration),
        call.registration.state() == RegistrationStatus::State::registered);
    add("Gespräch", callStateText(call), true);
    // One-way or paused media is expected while either side holds the call; without a hold,
    // anything but sendrecv is marked as not good.
    add("Richtung", directionText(d.direction), d.direction == MediaDirection::sendrecv || call.isHeld || call.remoteHeld);
    add("Mikrofon-Erlaubnis", text(d.microphonePermission), d.microphonePermission == "erlaubt");
    if (a.lastError)
        add("Audio-Fehler", text(*a.lastError), false);

    add("Audio Input", text(a.inputDevice) + QStringLiteral(" (") + text(a.inputKind) + u')', a.captureRunning);
    add("Input Format",
        wholeHz(a.inputSampleRate) + QStringLiteral(" Hz · ") + QString::number(a.inputChannels) + QStringLiteral(" Kanal · ")
            + text(a.usedChannel),
        a.inputSampleRate > 0);
    add("Audio Output", text(a.outputDevice) + QStringLiteral(" (") + text(a.outputKind) + u')', a.outputDevice != "–");
    add("Output Format", wholeHz(a.outputSampleRate) + QStringLiteral(" Hz · ") + QString::number(a.outputChannels) + QStringLiteral(" Kanal"),
        true);
    add("Umrechnung", text(a.converter), true);
    // One clipped count is enough to fail the row, and so is a peak of -60 dBFS or below: a peak
    // of -72.5 without clipping is not good either.
    add("Pegel",
        QStringLiteral("RMS ") + levelText(a.rmsDB) + QStringLiteral(" · Peak ") + levelText(a.peakDB)
            + QStringLiteral(" dBFS · Clipping ") + QString::number(a.clipCount),
        a.clipCount == 0 && a.peakDB > -60);

    add("Voice Processing", a.voiceProcessing ? QStringLiteral("AN (WebRTC)") : QStringLiteral("AUS"), true);
    add("AEC", text(a.echoText), true);
    add("Noise Suppression", text(a.noiseText), true);
    // The format forces a sign, so that boost and cut can be told apart: a gain of 6 reads "AN
    // (+6.0 dB)".
    add("AGC", a.agc ? QStringLiteral("AN (%1 dB)").arg(QString::asprintf("%+.1f", double(a.agcGainDB))) : QStringLiteral("AUS"), true);
    add("Automatic Switching", text(d.automaticSwitching), true);
    if (!a.planReason.empty())
        add("Begründung", text(a.planReason), true);

    add("Pakete gesendet", number(d.packetsSent), d.packetsSent > 0);
    add("Pakete empfangen", number(d.packetsReceived), d.packetsReceived > 0);
    // Loss and lateness may be 2 % of what arrived, at least 20 packets early in a call.
    const std::int64_t lossLimit = d.packetsReceived < 1000 ? 20 : d.packetsReceived / 50;
    // Both branches give 20 at 1000 packets, so the limit does not jump there. The comparison is
    // strict: with 5000 received the limit is 100, so 99 lost and late packets together pass and
    // 100 do not.
    add("Verloren / zu spät", number(d.packetsLost) + QStringLiteral(" / ") + number(d.packetsLate),
        d.packetsLost + d.packetsLate < lossLimit);
    add("Jitter / Puffer", QString::asprintf("%.1f ms / %lld Pakete", d.jitterMs, static_cast<long long>(d.bufferedPackets)),
        d.jitterMs < 30.0);
    // Reordered packets alone do not bring up this row; their count shows only beside concealed
    // ones. With 2500 received the limit is 25, so 24 concealed packets pass.
    if (d.packetsConcealed > 0) {
        // Concealment may be 1 %, at least 10 packets early in a call.
        const std::int64_t concealLimit = d.packetsReceived < 1000 ? 10 : d.packetsReceived / 100;
        add("PLC / Neu sortiert", number(d.packetsConcealed) + QStringLiteral(" / ") + number(d.packetsReordered),
            d.packetsConcealed < concealLimit);
    }
    if (d.packetsMalformed > 0)
        add("Fehlerhafte Pakete", number(d.packetsMalformed) + QStringLiteral(" (verworfen)"), false);
    // The type is optional, so a count without a known type still gets its row, with "?" in place
    // of the number.
    if (d.packetsIgnored > 0)
        add("Pakete ignoriert",
            number(d.packetsIgnored) + QStringLiteral(" (Typ ")
                + (d.ignoredType ? QString::number(*d.ignoredType) : QStringLiteral("?")) + u')',
            false);
    add("Abgespielt", QString::number(a.buffersPlayed), a.buffersPlayed > 0);
    // Restarts can make the row appear but do not affect its flag: 3 restarts with nothing dropped
    // is shown as good.
    if (a.buffersDropped > 0 || a.outputRestarts > 0)
        add("Verworfen / Neustarts", QString::number(a.buffersDropped) + QStringLiteral(" / ") + QString::number(a.outputRestarts),
            a.buffersDropped < 50);
    add("Codec", text(d.codec), true);
    add("Computer (RTP)", text(d.localRTP), true);
    // Tests the beginning, so a dash followed by more text also counts as not good, while the row
    // below needs an exact match.
    add("FRITZ!Box (RTP)", text(d.remoteRTP), !d.remoteRTP.starts_with("–"));
    add("Ton kommt von", text(d.lastSource), d.lastSource != "–");
    return rows;
}

} // namespace rz
