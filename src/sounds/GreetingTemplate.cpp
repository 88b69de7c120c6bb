/*
 * Holds the fixed table of built-in greetings and finds the MP3 file of each by its id.
 */
#include "sounds/GreetingTemplate.h"

#include "platform/engine/ProgramFiles.h"

namespace rz {

std::optional<std::filesystem::path> GreetingTemplate::url() const
{
    const std::filesystem::path resources = "share/reziziriza";
    const std::string name = id.toStdString() + ".mp3";
    // The file directly in the resource folder wins over one in "Ansagen"; if neither is found,
    // the second search's empty result goes to the caller.
    if (auto atRoot = ProgramFiles::find(resources / name))
        return atRoot;
    return ProgramFiles::find(resources / "Ansagen" / name);
}

const std::vector<GreetingTemplate>& GreetingTemplate::all()
{
    // Built once, on the first call, and kept until the program exits, so callers may hold on to
    // the reference.
    static const std::vector<GreetingTemplate> templates{
        {"tamber-willkommen-frau-1", "Willkommen – Frau 1", Kind::welcome},
        {"tamber-willkommen-frau-2", "Willkommen – Frau 2", Kind::welcome},
        {"tamber-willkommen-mann-1", "Willkommen – Mann 1", Kind::welcome},
        {"tamber-willkommen-mann-2", "Willkommen – Mann 2", Kind::welcome},
        {"tamber-geduld-frau-1", "Bitte warten – Frau 1", Kind::wait},
        {"tamber-geduld-frau-2", "Bitte warten – Frau 2", Kind::wait},
        {"tamber-geduld-mann-1", "Bitte warten – Mann 1", Kind::wait},
        {"tamber-geduld-mann-2", "Bitte warten – Mann 2", Kind::wait},
    };
    return templates;
}

} // namespace rz
