#pragma once

#include <string>
#include <string_view>

namespace rz {

// A name in German quotation marks („name“), as notices and error texts show a device, file
// or host. Not called `quoted`: an unqualified call with a std::string would find
// std::quoted by argument-dependent lookup.
inline std::string quotedName(std::string_view name)
{
    std::string text = "„";
    text += name;
    text += "“";
    return text;
}

} // namespace rz
