/*
 * Builds the ringtone list afresh at each call, one map per ringtone, with the enum value as a
 * plain int that QML can compare.
 */
#include "ui/settings/RingtoneChoices.h"

#include "sounds/Ringtone.h"
#include "store/records/RawEnum.h"

#include <QVariantMap>

namespace rz {

QVariantList RingtoneChoices::rows()
{
    QVariantList list;
    for (Ringtone tone : allCases<Ringtone>())
        list.append(QVariantMap{{QStringLiteral("tone"), int(tone)},
                                {QStringLiteral("title"), title(tone)},
                                {QStringLiteral("subtitle"), subtitle(tone)}});
    return list;
}

} // namespace rz
