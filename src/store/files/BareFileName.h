#pragma once

#include <QString>

namespace rz {

// True when the name, read from a stored file, names an entry directly inside its folder:
// not empty, not "." or "..", no "/" and no NUL. Anything else could lead a path built from
// it out of the folder.
bool isBareFileName(const QString& name);

} // namespace rz
