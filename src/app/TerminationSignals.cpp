#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rz {

namespace {

// The signal handler may only write to a descriptor; the main thread reads the other end.
int signalPipe[2] = {-1, -1};

// A main thread that does not come to it (hung, or busy) must not keep the process alive:
// when the alarm rings, the signal that came first ends it after all, as a session expects
// within two seconds.
constexpr suseconds_t patienceMicroseconds = 1500000;
volatile sig_atomic_t firstSignal = 0;

void noteSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t written = ::write(signalPipe[0], &byte, 1);
    if (firstSignal == 0) {
        firstSignal = number;
        itimerval patience{};
        patience.it_value.tv_sec = patienceMicroseconds / 1000000;
        patience.it_value.tv_usec = patienceMicroseconds % 1000000;
        ::setitimer(ITIMER_REAL, &patience, nullptr);
    }
    errno = saved;
}

void patienceEnded(int)
{
    const int number = firstSignal != 0 ? int(firstSignal) : SIGTERM;
    std::signal(number, SIG_DFL);
    std::raise(number);
    ::_exit(128 + number);
}

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

void TerminationSignals::install(std::function<void()> lastWork)
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [lastWork = std::move(lastWork)] {
        unsigned char byte = 0;
        if (::read(signalPipe[1], &byte, 1) != 1)
            return;
        if (lastWork)
            lastWork();
        // The signal's own course: the process ends as it would have without us.
        std::signal(byte, SIG_DFL);
        std::raise(byte);
    });
    struct sigaction alarmAction {};
    alarmAction.sa_handler = patienceEnded;
    sigemptyset(&alarmAction.sa_mask);
    ::sigaction(SIGALRM, &alarmAction, nullptr);
    for (int number : endingSignals) {
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace rz
