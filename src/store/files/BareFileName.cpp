/*
 * Tests a stored name by its text alone, without touching the disk.
 */
#include "store/files/BareFileName.h"

namespace rz {

bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
           && !name.contains(QChar(0));
}

} // namespace rz
