/*
 * Copies a trimmed number to the clipboard, which needs a running QGuiApplication, and lets
 * CallFilterSettings decide which numbers can be copied.
 */
#include "NumberCopy.h"

#include "store/settings/CallFilterSettings.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rz {

void NumberCopy::copy(const QString& number)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(number.trimmed());
}

bool NumberCopy::canCopy(const QString& number)
{
    return !CallFilterSettings::isAnonymous(number);
}

} // namespace rz
