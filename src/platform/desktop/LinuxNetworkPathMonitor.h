#pragma once

#include "platform/desktop/NetworkPathMonitor.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QSocketNotifier;

namespace rz {

// The network path on Linux. Changes are heard from the kernel (rtnetlink: links and
// addresses) and from Qt's network information (reachability), then the path is read anew
// after a short pause, so that the burst of messages one change makes gives one update; an
// update is reported only when the path differs from the one reported before.
//
// Satisfied: what QNetworkInformation says when it knows (Local, Site or Online); when it
// cannot tell, whether an interface that is up and running (loopback aside) has an address
// beyond link-local.
class LinuxNetworkPathMonitor : public QObject, public NetworkPathMonitor {
    Q_OBJECT
public:
    struct Options {
        // Ask QNetworkInformation (NetworkManager or GLib) about reachability.
        bool useSystemReachability = true;
        std::chrono::milliseconds settle{150};
    };

    LinuxNetworkPathMonitor();
    explicit LinuxNetworkPathMonitor(Options options);
    ~LinuxNetworkPathMonitor() override;

    void start(std::function<void(const Path&)> onUpdate) override;

    // The path as it is now.
    Path current() const;

private:
    void readKernelMessages();
    void report();

    Options options_;
    std::function<void(const Path&)> onUpdate_;
    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
    std::optional<Path> reported_;
    bool systemReachability_ = false;
};

} // namespace rz
