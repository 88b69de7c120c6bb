/*
 * Keeps one process-wide set of pointers: set() copies the struct in, get() and settingsPanes()
 * read it back, with no lock, so set() belongs before any other use.
 */
#include "SharedObjects.h"

#include "platform/desktop/LinuxSettingsPanes.h"

namespace rz {

namespace {

SharedObjects::Instances& instances()
{
    static SharedObjects::Instances shared;
    return shared;
}

} // namespace

void SharedObjects::set(const Instances& shared)
{
    instances() = shared;
}

const SharedObjects::Instances& SharedObjects::get()
{
    return instances();
}

SettingsPanes& SharedObjects::settingsPanes()
{
    static LinuxSettingsPanes desktop;
    return instances().settingsPanes ? *instances().settingsPanes : desktop;
}

} // namespace rz
