#pragma once

#include <QObject>
#include <QString>

namespace rz {

// The sounds with which the computer rings for an incoming call and with which the ringtone
// settings preview, in the order of the settings list. All but `system` are synthesised
// (RingtoneSynth); `system` is the desktop's own sound theme's ringing ("phone-incoming-call").
// Stored by raw value, the case name (rawValue and fromRawValue of store/records/RawEnum.h;
// allCases gives this order).
class RingtoneEnum {
    Q_GADGET
public:
    enum class Value {
        softBell,
        marimba,
        harp,
        deepGong,
        warmRing,
        dream,
        eveningBells,
        windChimes,
        singingBowl,
        celesta,
        vibraphone,
        kalimba,
        guitar,
        softPiano,
        woodDrum,
        morning,
        harborBell,
        musicBox,
        softPulse,
        organ,
        oldPhone,
        system,
    };
    Q_ENUM(Value)
};
using Ringtone = RingtoneEnum::Value;

// The German name the settings show.
QString title(Ringtone tone);
// The one-line description under the name.
QString subtitle(Ringtone tone);

} // namespace rz
