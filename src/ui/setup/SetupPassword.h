#pragma once

#include <QString>

class QRandomGenerator;

namespace rz {

// Passwords the wizard proposes for the router's new IP phone and for its data access:
// 9 letters and 3 digits in random places, none that can be mistaken for another ("l", "o",
// "I", "O", "0", "1"). Every choice and the shuffle come from the system's cryptographically
// secure generator; tests may hand another generator.
class SetupPassword {
public:
    static QString letters();  // the 48 letters
    static QString digits();   // the 8 digits
    static QString make();
    static QString make(QRandomGenerator& random);
};

} // namespace rz
