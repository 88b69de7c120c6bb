/*
 * Maps each ringtone to its two German display texts through two switches over the enum, without
 * any state. The texts are constants except for `system`, whose name and description take in the
 * distribution's name when they are asked for. A new ringtone needs an entry in both switches, or
 * its text comes out empty.
 */
#include "sounds/Ringtone.h"

#include "platform/desktop/DistributionName.h"

namespace rz {

QString title(Ringtone tone)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // tone that has no name here.
    switch (tone) {
    // QStringLiteral lays the text out at compile time, so returning it copies no characters. The
    // order of the cases has no effect on the result; it follows the enum for easy comparison.
    case Ringtone::softBell: return QStringLiteral("Sanfte Glocke");
    case Ringtone::marimba: return QStringLiteral("Holz-Marimba");
    case Ringtone::harp: return QStringLiteral("Harfe");
    case Ringtone::deepGong: return QStringLiteral("Tiefer Gong");
    case Ringtone::warmRing: return QStringLiteral("Warmes Klingeln");
    case Ringtone::dream: return QStringLiteral("Traumklang");
    case Ringtone::eveningBells: return QStringLiteral("Abendglocken");
    case Ringtone::windChimes: return QStringLiteral("Windspiel");
    case Ringtone::singingBowl: return QStringLiteral("Klangschale");
    case Ringtone::celesta: return QStringLiteral("Celesta");
    case Ringtone::vibraphone: return QStringLiteral("Vibraphon");
    case Ringtone::kalimba: return QStringLiteral("Kalimba");
    case Ringtone::guitar: return QStringLiteral("Gitarre");
    case Ringtone::softPiano: return QStringLiteral("Klavier sanft");
    case Ringtone::woodDrum: return QStringLiteral("Holztrommel");
    case Ringtone::morning: return QStringLiteral("Morgenstimmung");
    case Ringtone::harborBell: return QStringLiteral("Hafenglocke");
    case Ringtone::musicBox: return QStringLiteral("Spieluhr");
    case Ringtone::softPulse: return QStringLiteral("Sanfter Puls");
    case Ringtone::organ: return QStringLiteral("Orgel leise");
    case Ringtone::oldPhone: return QStringLiteral("Altes Telefon");
    // Joined at run time because the distribution's name is not known at compile time. The leading
    // space in the literal separates the two parts: a name "X" gives X „phone-incoming-call“,
    // German quotation marks included.
    case Ringtone::system: return DistributionName::current() + QStringLiteral(" „phone-incoming-call“");
    }
    // Reached only with a value that matches no case, such as a number cast to the enum; the
    // caller then gets an empty string, not an error.
    return {};
}

QString subtitle(Ringtone tone)
{
    // Has the same cases as title() and likewise no default label, so a missing description can be
    // reported too.
    switch (tone) {
    case Ringtone::softBell: return QStringLiteral("Weiche Glockentöne, ruhig absteigend");
    case Ringtone::marimba: return QStringLiteral("Warme Holztöne, kleine Melodie");
    case Ringtone::harp: return QStringLiteral("Gezupfte Saiten, sehr angenehm");
    case Ringtone::deepGong: return QStringLiteral("Tief und dumpf, mit langem Nachklang");
    case Ringtone::warmRing: return QStringLiteral("Klassisches Telefonklingeln, aber gedämpft");
    case Ringtone::dream: return QStringLiteral("Langsam anschwellende Klangflächen");
    case Ringtone::eveningBells: return QStringLiteral("Tiefe Kirchenglocken, langsam absteigend");
    case Ringtone::windChimes: return QStringLiteral("Leise Klangstäbe im Wind");
    case Ringtone::singingBowl: return QStringLiteral("Tiefer, schwebender Ton wie eine Klangschale");
    case Ringtone::celesta: return QStringLiteral("Zarte Glöckchen-Melodie");
    case Ringtone::vibraphone: return QStringLiteral("Weich schwingende Metallplatten");
    case Ringtone::kalimba: return QStringLiteral("Afrikanisches Daumenklavier, fröhlich und weich");
    case Ringtone::guitar: return QStringLiteral("Sanft angeschlagene Akkorde");
    case Ringtone::softPiano: return QStringLiteral("Ruhige Klaviertöne");
    case Ringtone::woodDrum: return QStringLiteral("Tiefer, warmer Trommel-Rhythmus");
    case Ringtone::morning: return QStringLiteral("Aufsteigende, helle Klangflächen");
    case Ringtone::harborBell: return QStringLiteral("Eine tiefe, weit tragende Glocke");
    case Ringtone::musicBox: return QStringLiteral("Kleine Melodie, gedämpft wie aus einer Holzkiste");
    case Ringtone::softPulse: return QStringLiteral("Ruhiger Herzschlag, sehr dezent");
    case Ringtone::organ: return QStringLiteral("Warmer, gehaltener Orgelakkord");
    case Ringtone::oldPhone: return QStringLiteral("Klassische Telefonglocke, aber weich gedämpft");
    // Here the name comes last, so the literal ends in a space: "X" gives "Der Standardton von X".
    case Ringtone::system: return QStringLiteral("Der Standardton von ") + DistributionName::current();
    }
    // As in title(), an unmatched value gives an empty string.
    return {};
}

} // namespace rz
