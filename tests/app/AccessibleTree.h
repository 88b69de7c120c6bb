#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <vector>

class QProcessEnvironment;

namespace rz::test {

// What assistive tools see of the program: the accessibility bus (AT-SPI) on a session bus of
// the test, so that a test finds the program's controls by their accessible name and role,
// with their place on the screen, and clicks and types there through the X server as a user
// would. It starts at-spi-bus-launcher on that bus (stopped by its process when the object
// goes); a program started with enable() on the same bus shows its controls there.
class AccessibleTree {
public:
    explicit AccessibleTree(const QString& sessionBusAddress);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // The accessibility bus answers.
    bool ready() const { return !address_.isEmpty(); }
    // Makes a Qt program publish its controls even though no screen reader runs.
    static void enable(QProcessEnvironment& environment);

    struct Node {
        QString name;
        QString role;        // AT-SPI's role name: "push button", "text", "label", "list item" …
        QRect extents;       // on the screen; empty for a control that does not show
        QString service;
        QString path;
    };

    // Every control of the running applications that shows on the screen (non-empty extents).
    std::vector<Node> showing() const;
    // Waits until exactly one showing control has the name and, when given, the role.
    std::optional<Node> waitFor(const QString& name, const QString& role = {},
                                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits until at least one showing control has the name and, when given, the role.
    bool shows(const QString& name, const QString& role = {}, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The text a text control holds (a password field: its bullets), or "" when it has none.
    QString text(const Node& node) const;
    // What showing() found, one control a line, for a failure message.
    QString describe() const;

private:
    void walk(const QString& service, const QString& path, int depth, std::vector<Node>& into) const;

    QTemporaryDir runtime_;  // the launcher's own: its bus socket is named after nothing else
    QProcess launcher_;
    QString address_;
    QString connection_;
};

} // namespace rz::test
