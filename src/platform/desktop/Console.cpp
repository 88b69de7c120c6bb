/*
 * Writes a line as UTF-8 and flushes it, since stdout into a pipe is buffered.
 */
#include "platform/desktop/Console.h"

#include <cstdio>

namespace rz {

void Console::printLine(const QString& line)
{
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace rz
