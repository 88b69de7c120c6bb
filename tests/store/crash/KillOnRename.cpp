// Preloaded into a process to end it with SIGKILL at one chosen commit of a file: the
// RZ_KILL_POINT-th point counted over every rename of every thread, where each rename has
// two points, just before it (the new file is not in place yet) and just after it (it is,
// and nothing that follows has run). Without the variable, renames pass untouched.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<long> renames{0};

void killAt(long point)
{
    static const long chosen = [] {
        const char* text = std::getenv("RZ_KILL_POINT");
        return text ? std::atol(text) : 0L;
    }();
    if (point == chosen)
        ::kill(::getpid(), SIGKILL);
}

template <typename Function, typename... Args>
int around(const char* name, Args... args)
{
    long n = renames.fetch_add(1) + 1;
    killAt(2 * n - 1);
    auto real = reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
    int result = real(args...);
    killAt(2 * n);
    return result;
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    return around<int(const char*, const char*)>("rename", from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    return around<int(int, const char*, int, const char*)>("renameat", fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    return around<int(int, const char*, int, const char*, unsigned int)>("renameat2", fromDir, from, toDir, to, flags);
}
