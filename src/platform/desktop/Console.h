#pragma once

#include <QString>

namespace rz {

// One line on standard output, flushed at once, for failures that the user never sees in a
// window (a file that could not be written or read).
class Console {
public:
    static void printLine(const QString& line);
};

} // namespace rz
