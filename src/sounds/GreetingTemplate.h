#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace rz {

// One of the eight built-in spoken greetings. Their MP3 files are made when the program is
// built and installed with it ("share/reziziriza/Ansagen/<id>.mp3").
struct GreetingTemplate {
    enum class Kind { welcome, wait };

    QString id; // the file's name without ".mp3", and the identity
    QString title;
    Kind kind = Kind::welcome;

    bool operator==(const GreetingTemplate&) const = default;

    // The template's file as it lies beside the program, if it is there.
    std::optional<std::filesystem::path> url() const;

    // Four welcome and four please-wait templates, in their fixed order.
    static const std::vector<GreetingTemplate>& all();
};

} // namespace rz
