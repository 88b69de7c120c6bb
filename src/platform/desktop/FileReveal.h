#pragma once

#include <QString>

namespace rz {

// Shows a file in the desktop's file manager, selected where the file manager can; else
// opens its folder. Returns at once; whether a window appeared is not known.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // False when neither way was available.
    virtual bool show(const QString& path) = 0;
};

} // namespace rz
