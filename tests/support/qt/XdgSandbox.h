#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QString>

namespace rz::test {

// Points XDG_DATA_HOME and XDG_CONFIG_HOME at fresh temporary folders for the life of the
// object, so a test never reads or writes the real user's data or preferences.
class XdgSandbox {
public:
    XdgSandbox();
    ~XdgSandbox();
    XdgSandbox(const XdgSandbox&) = delete;
    XdgSandbox& operator=(const XdgSandbox&) = delete;

    QString dataHome() const;
    QString configHome() const;
    // The application's data folder inside dataHome() (not created).
    QString dataFolder() const;

private:
    TempDir root_;
    QByteArray oldData_;
    QByteArray oldConfig_;
    bool hadData_ = false;
    bool hadConfig_ = false;
};

} // namespace rz::test
