#pragma once

#include <functional>

namespace rz {

// The signals with which a session ends a program (SIGTERM at logout or from a service
// manager, SIGINT from a terminal, SIGHUP when the terminal closes). When one arrives,
// `lastWork` runs on the main thread (the program writes its pending preferences), then the
// signal takes its usual course and ends the process; a main thread that does not get to it
// within a second and a half does not keep it alive: the signal then ends the process without
// the last work. Installed once, with a QCoreApplication, before its event loop runs.
class TerminationSignals {
public:
    static void install(std::function<void()> lastWork);
};

} // namespace rz
