/*
 * Builds the number line of a contact row, wrapping label and number in Unicode isolates; without
 * a number the label is dropped as well.
 */
#include "NumberLine.h"

namespace rz {

namespace {

// First-strong isolate … pop directional isolate.
QString isolated(const QString& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace

QString NumberLine::text(const QString& label, const QString& number)
{
    if (number.isEmpty())
        return QStringLiteral("Keine Nummer");
    if (label.isEmpty())
        return isolated(number);
    return isolated(label) + QStringLiteral(" · ") + isolated(number);
}

} // namespace rz
