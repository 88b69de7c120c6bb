#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rz {

// A pocketsphinx model in one folder: the acoustic model (a folder with "mdef", the folder
// itself or one inside it), the language model ("*.lm.bin", "*.lm", "*.lm.DMP" or "*.arpa";
// a phonetic one, "*-phone.*", only when there is no other) and the pronunciation
// dictionary ("*.dict" or "*.dic").
struct SpeechModel {
    std::filesystem::path acousticModel;
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;

    // The model in `folder`, or nothing when a part is missing.
    static std::optional<SpeechModel> inFolder(const std::filesystem::path& folder);

    // The German model: the folder named by RZ_SPEECH_MODEL, else
    // "$XDG_DATA_HOME/ReziziRiza/Spracherkennung/de-de", else the system's
    // "/usr/share/pocketsphinx/model/de-de". Never a model of another language.
    static std::optional<SpeechModel> german();
    // The same with the places given, for tests.
    static std::optional<SpeechModel> german(const std::string& namedFolder, const std::string& dataHome,
                                             const std::string& home, const std::filesystem::path& systemFolder);
};

} // namespace rz
