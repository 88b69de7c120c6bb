#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class QKeyEvent;
class QQuickItem;

namespace rz {

// Sends the digit keys typed anywhere in the application as DTMF while a call is connected:
// an application-wide event filter that sees a key press before the focused item does.
//
//   DTMFKeyboardMonitor {
//       enabled: callView.visible
//       connected: Phone.… === connected      // read anew on every key press
//       onDigitTyped: (digit) => Phone.sendDTMF(digit)
//   }
//
// A key press is taken (and goes no further) only when the call is connected, no Ctrl, Alt
// or Meta is held (Shift does not matter), it types exactly one of 0–9, * and #, and the
// focused item is no text field (a field keeps its digits). The filter is installed while
// the monitor is enabled and complete, and removed when it is disabled or destroyed.
class DTMFKeyboardMonitor : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)

public:
    explicit DTMFKeyboardMonitor(QObject* parent = nullptr);
    ~DTMFKeyboardMonitor() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool connected() const { return connected_; }
    void setConnected(bool connected);
    bool installed() const { return installed_; }

    // The DTMF character a key press stands for, or empty when it is not one to take: the
    // decision without the focus, for any key event.
    static QString dtmfCharacter(const QKeyEvent& event);
    // A text field or text editor, where typed digits belong.
    static bool isTextInput(const QQuickItem* item);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void enabledChanged();
    void connectedChanged();
    void installedChanged();
    void digitTyped(const QString& digit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    bool enabled_ = true;
    bool connected_ = false;
    bool complete_ = false;
    bool installed_ = false;
};

} // namespace rz
