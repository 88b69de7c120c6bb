/*
 * Takes the capabilities that bypass file permissions out of the calling thread's effective set,
 * and writes the saved set back on destruction. Capabilities belong to a thread, so the object
 * must end on the thread that made it.
 */
#include "support/qt/EnforcedFilePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rz::test {

namespace {

bool readCaps(__user_cap_data_struct (&data)[2])
{
    // Version 3 spreads each 64-bit set over two structs, hence the array of two; pid 0 means the
    // calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool writeCaps(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

EnforcedFilePermissions::EnforcedFilePermissions()
{
    if (geteuid() != 0)
        return;
    __user_cap_data_struct data[2]{};
    if (!readCaps(data))
        return;
    savedEffective_[0] = data[0].effective;
    savedEffective_[1] = data[1].effective;
    // The three capabilities are numbers 1, 2 and 3, so the mask is 2 + 4 + 8 = 14 and touches the
    // first word only.
    std::uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    // The permitted set keeps these bits; without them there the destructor could not raise them
    // again.
    data[0].effective &= ~overrides;
    changed_ = writeCaps(data);
}

EnforcedFilePermissions::~EnforcedFilePermissions()
{
    if (!changed_)
        return;
    __user_cap_data_struct data[2]{};
    if (!readCaps(data))
        return;
    data[0].effective = savedEffective_[0];
    data[1].effective = savedEffective_[1];
    writeCaps(data);
}

} // namespace rz::test
