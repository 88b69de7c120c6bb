#pragma once

#include <QObject>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace rz::test {

// ReziziRiza.Testing's WindowShape: whether a window holds its shape. `outside(item)` names
// every shown item that lies (or whose text is drawn) beyond the item's own bounds;
// `outsideWindow(window)` does so for a whole window with its open popups. Content that scrolls
// up and down inside a Flickable may lie below or above it; nothing may stick out sideways,
// and a Flickable that would scroll sideways counts as content outside, unless it is one of
// those meant to (property "scrollsSideways" true on it or on its ScrollView, e.g. a row of
// columns or a strip of tiles). `brokenWords(item)` names every shown text in the item that
// wraps and is narrower than one of its words, which it breaks inside.
class WindowShape : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QStringList outside(QQuickItem* root) const;
    Q_INVOKABLE QStringList outsideWindow(QQuickWindow* window) const;
    Q_INVOKABLE QStringList brokenWords(QQuickItem* root) const;
};

} // namespace rz::test
