#pragma once

#include <cstdint>

namespace rz::test {

// While alive, file permissions bind the calling thread even when the tests run as root
// (as in CI containers): the capabilities that override them are taken out of the thread's
// effective set and put back afterwards. Without root this does nothing.
class EnforcedFilePermissions {
public:
    EnforcedFilePermissions();
    ~EnforcedFilePermissions();
    EnforcedFilePermissions(const EnforcedFilePermissions&) = delete;
    EnforcedFilePermissions& operator=(const EnforcedFilePermissions&) = delete;

private:
    bool changed_ = false;
    std::uint32_t savedEffective_[2] = {0, 0};
};

} // namespace rz::test
