/*
 * Saves the two XDG variables, points them at folders in a temporary directory, and restores them
 * on destruction. The old values are read in the initializer list, before the body overwrites
 * them.
 */
#include "support/qt/XdgSandbox.h"

#include <filesystem>

namespace rz::test {

XdgSandbox::XdgSandbox()
    : root_("rz-xdg")
    , oldData_(qgetenv("XDG_DATA_HOME"))
    , oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    , hadData_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    , hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    std::filesystem::create_directories(root_ / "data");
    std::filesystem::create_directories(root_ / "config");
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
}

XdgSandbox::~XdgSandbox()
{
    // qgetenv gives an empty array for both an unset and an empty variable, so the flag decides
    // between restoring and removing.
    if (hadData_)
        qputenv("XDG_DATA_HOME", oldData_);
    else
        qunsetenv("XDG_DATA_HOME");
    if (hadConfig_)
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString XdgSandbox::dataHome() const
{
    return QString::fromStdString((root_ / "data").string());
}

QString XdgSandbox::configHome() const
{
    return QString::fromStdString((root_ / "config").string());
}

QString XdgSandbox::dataFolder() const
{
    // Only joins the path; the constructor makes just the data and config folders above it.
    return dataHome() + QStringLiteral("/ReziziRiza");
}

} // namespace rz::test
