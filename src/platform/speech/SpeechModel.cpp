/*
 * Finds a German pocketsphinx model by trying folders in a fixed order until one holds an acoustic
 * model, a language model and a dictionary. german() without arguments reads the environment and
 * passes the values to its overload, which sets the order and calls inFolder() for each place.
 * Folders are judged by names and file types alone, and a file system error counts as a missing
 * part.
 */
#include "platform/speech/SpeechModel.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace rz {

namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the subtraction is unsigned: for a name shorter than the
    // tail it would wrap to a huge position and compare() would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool isAcousticModel(const fs::path& folder)
{
    return isFile(folder / "mdef");
}

// The folder's entries in name order, so that the choice never depends on the file system.
std::vector<fs::path> entries(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    // An unreadable folder gives an empty list; an error midway ends the loop with the entries
    // read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::optional<SpeechModel> SpeechModel::inFolder(const fs::path& folder)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return std::nullopt;
    SpeechModel model;
    fs::path phoneticModel;
    if (isAcousticModel(folder))
        model.acousticModel = folder;
    for (const fs::path& entry : entries(folder)) {
        const std::string name = entry.filename().string();
        // The folder itself wins over a subfolder, and the first matching subfolder in name order
        // over later ones.
        if (model.acousticModel.empty() && fs::is_directory(entry, error) && isAcousticModel(entry)) {
            model.acousticModel = entry;
            continue;
        }
        if (!isFile(entry))
            continue;
        const bool languageModel = endsWith(name, ".lm.bin") || endsWith(name, ".lm") || endsWith(name, ".lm.DMP")
                                   || endsWith(name, ".arpa");
        if (languageModel) {
            // A phone loop recognises sounds, not words.
            fs::path& slot = name.find("-phone.") != std::string::npos ? phoneticModel : model.languageModel;
            // The first match stays: with "a.lm" and "b.lm" it is "a.lm".
            if (slot.empty())
                slot = entry;
        } else if ((endsWith(name, ".dict") || endsWith(name, ".dic")) && model.dictionary.empty()) {
            model.dictionary = entry;
        }
    }
    if (model.languageModel.empty())
        model.languageModel = phoneticModel;
    if (model.acousticModel.empty() || model.languageModel.empty() || model.dictionary.empty())
        return std::nullopt;
    return model;
}

std::optional<SpeechModel> SpeechModel::german()
{
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        // getenv() returns null for an unset variable, which std::string must not be given; unset
        // and empty become the same here.
        return std::string(value ? value : "");
    };
    return german(variable("RZ_SPEECH_MODEL"), variable("XDG_DATA_HOME"), variable("HOME"),
                  "/usr/share/pocketsphinx/model/de-de");
}

std::optional<SpeechModel> SpeechModel::german(const std::string& namedFolder, const std::string& dataHome,
                                               const std::string& home, const fs::path& systemFolder)
{
    // A named folder that lacks a part does not end the search; the next place is tried.
    if (!namedFolder.empty()) {
        if (auto model = inFolder(namedFolder))
            return model;
    }
    // Relative values of XDG_DATA_HOME are invalid and ignored, as the base directory rules say.
    fs::path data = !dataHome.empty() && dataHome.front() == '/' ? fs::path(dataHome)
                    : !home.empty()                               ? fs::path(home) / ".local/share"
                                                                  : fs::path();
    // With neither variable usable this place is skipped, as an empty base would make the path
    // relative to the working directory.
    if (!data.empty()) {
        if (auto model = inFolder(data / "ReziziRiza" / "Spracherkennung" / "de-de"))
            return model;
    }
    return inFolder(systemFolder);
}

} // namespace rz
