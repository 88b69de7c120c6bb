/*
 * Starts an accessibility bus launcher on the test's session bus, asks it for the address of the
 * accessibility bus and connects there. The constructor returns early when a step fails and leaves
 * address_ empty, which is what ready() tests. showing() gets the applications from the registry
 * and walk() descends through their children with blocking D-Bus calls. Nothing is cached:
 * waitFor, shows and describe walk the tree anew, so a Node is a snapshot, and text() uses its
 * service and path to ask the control again.
 */
#include "AccessibleTree.h"

#include "support/qt/ProcessEventsUntil.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcessEnvironment>

#include <atomic>

namespace rz::test {

namespace {

using namespace std::chrono_literals;

const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

QDBusMessage call(const QString& connection, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // A failure or a wait of more than two seconds comes back as an error message, not as an
    // exception, so callers pass the reply through answered() before reading it.
    return QDBusConnection(connection).call(message, QDBus::Block, 2000);
}

bool answered(const QDBusMessage& reply)
{
    // Both tests are needed: an error reply may carry its text as an argument, and callers take
    // constFirst(), which requires a non-empty list.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// An AT-SPI reference list: a(so).
std::vector<std::pair<QString, QString>> references(const QDBusMessage& reply)
{
    std::vector<std::pair<QString, QString>> found;
    if (!answered(reply))
        return found;
    // The argument has to be const: beginStructure() also has a non-const overload, which is for
    // writing and would be picked otherwise.
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        found.emplace_back(service, path.path());
    }
    argument.endArray();
    return found;
}

} // namespace

AccessibleTree::AccessibleTree(const QString& sessionBusAddress)
{
    // QDBusConnection names are shared by the whole process, and connecting under a name in use
    // hands back the old connection. The counter keeps trees apart: the first gets
    // rz-a11y-session-1 and rz-a11y-bus-1, the second the same names with 2.
    static std::atomic<int> count{0};
    const QString session = QStringLiteral("rz-a11y-session-%1").arg(++count);
    connection_ = QStringLiteral("rz-a11y-bus-%1").arg(count.load());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
    environment.remove(QStringLiteral("DISPLAY"));
    // The launcher puts its bus socket at one fixed name in the runtime folder (the cache
    // folder without one), so two tests on one machine would share, and take over, each
    // other's accessibility bus; each tree gets a runtime folder of its own.
    if (!runtime_.isValid())
        return;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    launcher_.setProcessEnvironment(environment);
    launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher_.setStandardOutputFile(QProcess::nullDevice());
    launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    if (!launcher_.waitForStarted(5000))
        return;

    QDBusConnection::connectToBus(sessionBusAddress, session);
    QString address;
    processEventsUntil(
        [&] {
            // A started process need not have its name on the bus yet. Until it has, the call
            // fails, address stays empty and the next round asks again, for up to ten seconds.
            const QDBusMessage reply = call(session, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
            if (answered(reply))
                address = reply.arguments().constFirst().toString();
            return !address.isEmpty();
        },
        10s);
    // The session bus was needed only to ask for the address; the later calls go over connection_.
    QDBusConnection::disconnectFromBus(session);
    if (address.isEmpty())
        return;
    // Set last and only with a live connection, so a true ready() means that connection_ can be
    // used.
    if (QDBusConnection::connectToBus(address, connection_).isConnected())
        address_ = address;
}

AccessibleTree::~AccessibleTree()
{
    QDBusConnection::disconnectFromBus(connection_);
    // The constructor may have returned before it started the launcher, and the launcher may have
    // ended by itself; then there is nothing to stop.
    if (launcher_.state() != QProcess::NotRunning) {
        launcher_.terminate();
        // Asks the launcher to end and gives it three seconds, then kills it. The last wait lets
        // QProcess collect a killed process before launcher_ is destroyed; after a normal end it
        // returns at once.
        if (!launcher_.waitForFinished(3000))
            launcher_.kill();
        launcher_.waitForFinished(1000);
    }
}

void AccessibleTree::enable(QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

std::vector<AccessibleTree::Node> AccessibleTree::showing() const
{
    std::vector<Node> nodes;
    if (!ready())
        return nodes;
    // The registry lists the applications that joined the bus.
    const auto applications = references(
        call(connection_, QStringLiteral("org.a11y.atspi.Registry"), rootPath, accessible, QStringLiteral("GetChildren")));
    for (const auto& [service, path] : applications)
        walk(service, path, 0, nodes);
    return nodes;
}

void AccessibleTree::walk(const QString& service, const QString& path, int depth, std::vector<Node>& into) const
{
    // Ends the descent if references lead back to an ancestor. An application has depth 0, so
    // depths 0 to 60 are read, 61 levels in all.
    if (depth > 60)
        return;
    Node node;
    node.service = service;
    node.path = path;
    const QDBusMessage name = call(connection_, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
    // Properties.Get wraps its value in a variant, which has to be unpacked first; GetRoleName
    // below answers with a plain string.
    if (answered(name))
        node.name = name.arguments().constFirst().value<QDBusVariant>().variant().toString();
    const QDBusMessage role = call(connection_, service, path, accessible, QStringLiteral("GetRoleName"));
    if (answered(role))
        node.role = role.arguments().constFirst().toString();
    // Coordinate type 0 asks for positions on the screen rather than within the window. It is
    // written 0u because the method expects an unsigned integer, and D-Bus matches argument types
    // exactly.
    const QDBusMessage extents =
        call(connection_, service, path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0u});
    if (answered(extents)) {
        const QDBusArgument argument = extents.arguments().constFirst().value<QDBusArgument>();
        int x = 0, y = 0, width = 0, height = 0;
        argument.beginStructure();
        argument >> x >> y >> width >> height;
        argument.endStructure();
        node.extents = QRect(x, y, width, height);
    }
    // A node that did not answer GetExtents still has the empty default rectangle and is left out,
    // but its children are visited all the same, as a container without a place may hold visible
    // controls. Parents come before their children in the list.
    if (!node.extents.isEmpty())
        into.push_back(node);
    for (const auto& [childService, childPath] : references(call(connection_, service, path, accessible, QStringLiteral("GetChildren"))))
        walk(childService, childPath, depth + 1, into);
}

std::optional<AccessibleTree::Node> AccessibleTree::waitFor(const QString& name, const QString& role,
                                                            std::chrono::milliseconds limit) const
{
    std::optional<Node> found;
    processEventsUntil(
        [&] {
            // Each round starts afresh, so a control that matched in an earlier round and has gone
            // since is not returned.
            found.reset();
            int matches = 0;
            for (const Node& node : showing()) {
                if (node.name == name && (role.isEmpty() || node.role == role)) {
                    found = node;
                    ++matches;
                }
            }
            // With two matches found would hold the later one. Dropping it keeps the wait going
            // until a single match is left, for instance when an old page has gone; at the limit
            // the result is empty.
            if (matches != 1)
                found.reset();
            return found.has_value();
        },
        limit);
    return found;
}

bool AccessibleTree::shows(const QString& name, const QString& role, std::chrono::milliseconds limit) const
{
    return processEventsUntil(
        [&] {
            for (const Node& node : showing())
                if (node.name == name && (role.isEmpty() || node.role == role))
                    return true;
            return false;
        },
        limit);
}

QString AccessibleTree::text(const Node& node) const
{
    // The offsets 0 and -1 ask for the text from its start to its end.
    const QDBusMessage reply =
        call(connection_, node.service, node.path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
    return answered(reply) ? reply.arguments().constFirst().toString() : QString();
}

QString AccessibleTree::describe() const
{
    QString text;
    for (const Node& node : showing())
        text += QStringLiteral("%1 „%2“ at %3,%4 %5×%6\n")
                    .arg(node.role, node.name)
                    .arg(node.extents.x())
                    .arg(node.extents.y())
                    .arg(node.extents.width())
                    .arg(node.extents.height());
    return text;
}

} // namespace rz::test
