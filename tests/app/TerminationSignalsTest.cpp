// A session's ending signal: the last work runs on the main thread, then the signal ends the
// process as it would have; a main thread that never gets to it does not keep it alive. Each
// case runs in a process of its own (a death test that starts the test program anew).
#include "app/TerminationSignals.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

namespace rz {
namespace termination_signals_test {

using namespace std::chrono_literals;

TEST(TerminationSignals, TheLastWorkRunsOnTheMainThreadAndTheSignalStillEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The case's own process runs this test from its start: it finds the folder in its
    // environment.
    std::optional<test::TempDir> made;
    std::filesystem::path folder;
    if (const char* inherited = std::getenv("RZ_TEST_SIGNAL_FOLDER")) {
        folder = inherited;
    } else {
        made.emplace("rz-signals");
        folder = made->path();
        ::setenv("RZ_TEST_SIGNAL_FOLDER", folder.c_str(), 1);
    }
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        const std::filesystem::path marker = folder / ("signal-" + std::to_string(number));
        EXPECT_EXIT(
            {
                TerminationSignals::install([marker] {
                    std::ofstream(marker) << (QThread::currentThread() == QCoreApplication::instance()->thread() ? "main" : "other");
                });
                // From another thread, as a signal may arrive on any.
                std::thread([number] { ::kill(::getpid(), number); }).join();
                test::processEventsUntil([] { return false; }, 5s);
                std::exit(0);
            },
            testing::KilledBySignal(number), "");
        std::ifstream written(marker);
        std::string where;
        written >> where;
        EXPECT_EQ(where, "main");
    }
    ::unsetenv("RZ_TEST_SIGNAL_FOLDER");
}

// A main thread that does not get to the signal (hung, or busy with a burst of work) does
// not keep the program alive: the signal itself ends it, in time for a session's two seconds.
TEST(TerminationSignals, AHungMainThreadDoesNotKeepTheProgramAlive)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        EXPECT_EXIT(
            {
                TerminationSignals::install([] {});
                const auto sent = std::chrono::steady_clock::now();
                ::kill(::getpid(), number);
                // Never back in the event loop; past two seconds the process says so.
                while (std::chrono::steady_clock::now() - sent < 2s)
                    std::this_thread::sleep_for(10ms);
                std::exit(0);
            },
            testing::KilledBySignal(number), "");
    }
}

} // namespace termination_signals_test
} // namespace rz
