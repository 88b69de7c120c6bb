#pragma once

#include <sys/types.h>

struct DBusConnection;

namespace rz {

// A client of RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus), the desktop's
// service that grants real-time scheduling and lower nice values to threads of ordinary users'
// programs, within its own limits. Its private bus connection is opened on first use; once the
// bus or the service is found missing, it is not asked again. Each call waits at most half a
// second, since an audio thread waits for it before its first work. Not thread-safe: its one
// owner serialises the calls.
class RealtimeKit {
public:
    RealtimeKit() = default;
    ~RealtimeKit();
    RealtimeKit(const RealtimeKit&) = delete;
    RealtimeKit& operator=(const RealtimeKit&) = delete;

    // `thread` is a kernel thread id of this process. True when granted.
    bool makeThreadRealtime(pid_t thread, int priority);
    bool makeThreadHighPriority(pid_t thread, int nice);

private:
    // `method` with the thread and one 32-bit argument of `signature` 'u' or 'i'.
    bool call(const char* method, pid_t thread, int value, int type);

    DBusConnection* bus_ = nullptr;
    bool missing_ = false;
};

} // namespace rz
