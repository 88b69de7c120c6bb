#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace rz {

// The call window "Anruf" of the running call, one per process (QML: the singleton
// CallWindowController). Each main window's content asks it with `update(active, separate)`
// when a call begins or ends, when the setting changes and when it first shows; it makes the
// window (CallWindow.qml) anew for each call, raises it (restoring a minimised one) when it
// exists, and closes it, saving its frame, when the call ends or the setting goes off.
class CallWindowController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWindow* window READ window NOTIFY windowChanged)
    // The store's setting "separateCallWindow": the call in a window of its own, else a sheet.
    Q_PROPERTY(bool separateWindow READ separateWindow WRITE setSeparateWindow NOTIFY separateWindowChanged)

public:
    static CallWindowController& shared();
    static CallWindowController* create(QQmlEngine* engine, QJSEngine*);

    QQuickWindow* window() const { return window_.data(); }
    bool separateWindow() const;
    void setSeparateWindow(bool on);
    // The engine that makes the window; the one that asked last.
    void setEngine(QQmlEngine* engine);

    Q_INVOKABLE void update(bool active, bool separateWindow);
    // Saves the frame (not in the presentation mode) and closes the window.
    Q_INVOKABLE void close();

signals:
    void windowChanged();
    void separateWindowChanged();

private:
    CallWindowController();
    void open();
    void raise();

    QPointer<QQmlEngine> engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace rz
