#pragma once

#include <string>

namespace rz {

// One voice of the speech synthesiser, as the voice picker lists it.
struct SpeechVoice {
    std::string identifier; // what the synthesiser takes ("de", "de+f3")
    std::string name;       // for people ("Deutsch – Frau 3")
    std::string language;   // "de"

    bool operator==(const SpeechVoice&) const = default;
};

} // namespace rz
