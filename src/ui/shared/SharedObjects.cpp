#include "SharedObjects.h"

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

} // namespace rz
