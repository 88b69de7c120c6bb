#pragma once

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// Whether the main window's sidebar shows. A window narrower than 560 pixels hides it by
// itself; growing past 560 again brings back only a sidebar that the rule hid, never one the
// user hid. The user may show or hide it by hand at any width; a sidebar shown by hand in a
// narrow window stays until the window next falls below 560 from above. The first width the
// window reports (its first showing) counts as a fall from above when it is narrow.
//   NarrowWindowRule { width: window.width }   sidebarShown, toggleByHand()
class NarrowWindowRule : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window content's width; 0 until it is first laid out.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(rz::NarrowWindowRule::Visibility visibility READ visibility NOTIFY visibilityChanged)
    Q_PROPERTY(bool sidebarShown READ sidebarShown NOTIFY visibilityChanged)
    // The sidebar is hidden because the window is narrow, not because the user hid it.
    Q_PROPERTY(bool autoHidden READ autoHidden NOTIFY autoHiddenChanged)

public:
    static constexpr qreal compactWidth = 560;
    // As the split view's columns: both as the window likes, both, the page only.
    enum class Visibility { automatic, all, detailOnly };
    Q_ENUM(Visibility)

    explicit NarrowWindowRule(QObject* parent = nullptr);

    qreal width() const { return width_; }
    void setWidth(qreal width);
    Visibility visibility() const { return visibility_; }
    bool sidebarShown() const { return visibility_ != Visibility::detailOnly; }
    bool autoHidden() const { return autoHidden_; }

    // The user's sidebar button: hides a shown sidebar, shows a hidden one.
    Q_INVOKABLE void toggleByHand();

signals:
    void widthChanged();
    void visibilityChanged();
    void autoHiddenChanged();

private:
    void hideForNarrowWindow();
    void setVisibility(Visibility visibility);
    void setAutoHidden(bool hidden);

    qreal width_ = 0;
    Visibility visibility_ = Visibility::automatic;
    bool autoHidden_ = false;
};

} // namespace rz
