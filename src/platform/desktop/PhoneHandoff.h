#pragma once

#include <QString>

namespace rz {

// Hands a telephone link ("tel:…") to the program the desktop uses for such links (a phone
// connected to the computer, another softphone), never to this program itself.
class PhoneHandoff {
public:
    enum class Result {
        started,      // the handler runs with the link
        noHandler,    // no other program takes such links
        couldNotStart // one does, but it did not start
    };

    virtual ~PhoneHandoff() = default;
    virtual Result open(const QString& link) = 0;
};

} // namespace rz
