#pragma once

namespace rz {

// The count shown on the application's launcher icon: a number from 1 on, or no label at
// all for 0 (never "0").
class DockBadge {
public:
    virtual ~DockBadge() = default;
    virtual void setCount(int count) = 0;
};

} // namespace rz
