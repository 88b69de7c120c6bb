#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>


namespace rz {

// Return and Escape of the call view, judged at its window before the focused item sees
// them: Return (or Enter) answers while `answers`, Escape hangs up while `hangsUp`, each only
// while no text field has the focus (a note keeps its keys) and no popup of the window is
// open (Escape then closes only the popup). Popups that hold the view itself (the sheet) do
// not count.
//   CallKeys { view: root; overlay: Overlay.overlay; answers: …; onAnswerPressed: Phone.answer() }
class CallKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QQuickItem* overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    Q_PROPERTY(bool answers MEMBER answers_ NOTIFY answersChanged)
    Q_PROPERTY(bool hangsUp MEMBER hangsUp_ NOTIFY hangsUpChanged)
    Q_PROPERTY(bool enabled MEMBER enabled_ NOTIFY enabledChanged)

public:
    explicit CallKeys(QObject* parent = nullptr);

    QQuickItem* view() const { return view_.data(); }
    void setView(QQuickItem* view);
    QQuickItem* overlay() const { return overlay_.data(); }
    void setOverlay(QQuickItem* overlay) { overlay_ = overlay; emit overlayChanged(); }

    // A popup other than the one holding the view is open in the overlay.
    bool popupOpen() const;

signals:
    void viewChanged();
    void overlayChanged();
    void answersChanged();
    void hangsUpChanged();
    void enabledChanged();
    void answerPressed();
    void hangUpPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);

    QPointer<QQuickItem> view_;
    QPointer<QQuickItem> overlay_;
    QPointer<QQuickWindow> window_;
    bool answers_ = false;
    bool hangsUp_ = false;
    bool enabled_ = true;
};

} // namespace rz
