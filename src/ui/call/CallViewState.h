#pragma once

#include "ui/call/CallSituation.h"
#include "ui/call/CallViewRules.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

class CurrentCall;
class PhoneController;
class PhoneStore;

// What the call view shows for the current call, worked out by CallViewRules from the shared
// Phone's calls (Phone.call) and the Store: the status line, the labels under the timer, its buttons' titles, symbols
// and kinds, and the quick-action panel's rule. Every value changes with `changed`.
//   CallViewState { id: call; toggled: view.showQuickPanel }   call.statusText, call.hold.title
class CallViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The user switched the quick-action panel away from its start visibility.
    Q_PROPERTY(bool toggled READ toggled WRITE setToggled NOTIFY changed)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY changed)
    // The number under the title (only when a name is the title), on one line.
    Q_PROPERTY(QString numberLine READ numberLine NOTIFY changed)
    // The photo of the caller's contact; empty without one.
    Q_PROPERTY(QByteArray photo READ photo NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString heldLabel READ heldLabel NOTIFY changed)
    Q_PROPERTY(QString remoteHeldLabel READ remoteHeldLabel NOTIFY changed)
    Q_PROPERTY(QString mutedLabel READ mutedLabel NOTIFY changed)
    // Title, symbol and kind of the buttons that change with the state.
    Q_PROPERTY(QString muteTitle READ muteTitle NOTIFY changed)
    Q_PROPERTY(QString muteSymbol READ muteSymbol NOTIFY changed)
    Q_PROPERTY(int muteKind READ muteKind NOTIFY changed)
    Q_PROPERTY(QString holdTitle READ holdTitle NOTIFY changed)
    Q_PROPERTY(QString holdSymbol READ holdSymbol NOTIFY changed)
    Q_PROPERTY(int holdKind READ holdKind NOTIFY changed)
    Q_PROPERTY(QString holdTooltip READ holdTooltip NOTIFY changed)
    Q_PROPERTY(QString rejectTitle READ rejectTitle NOTIFY changed)
    Q_PROPERTY(QString acceptTitle READ acceptTitle NOTIFY changed)
    // The knocking caller: "Anklopfen: " with the name (else the number) and " (VIP)"; the
    // number below only when a name is shown.
    Q_PROPERTY(QString waitingTitle READ waitingTitle NOTIFY changed)
    Q_PROPERTY(QString waitingNumber READ waitingNumber NOTIFY changed)
    Q_PROPERTY(QString waitingRawNumber READ waitingRawNumber NOTIFY changed)
    // The held call: "Gehalten: " with the name (else the number), and when it began.
    Q_PROPERTY(QString heldTitle READ heldTitle NOTIFY changed)
    Q_PROPERTY(QDateTime heldSince READ heldSince NOTIFY changed)
    Q_PROPERTY(bool ringing READ ringing NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool sipControls READ sipControls NOTIFY changed)
    Q_PROPERTY(bool demo READ demo NOTIFY changed)
    Q_PROPERTY(bool showsNote READ showsNote NOTIFY changed)
    Q_PROPERTY(bool quickPanelAllowed READ quickPanelAllowed NOTIFY changed)
    Q_PROPERTY(bool quickPanelVisible READ quickPanelVisible NOTIFY changed)
    // "left", "right" or "bottom".
    Q_PROPERTY(QString quickPanelSide READ quickPanelSide NOTIFY changed)

public:
    explicit CallViewState(QObject* parent = nullptr);
    // For tests and the benchmark: the objects to read instead of the shared ones.
    CallViewState(PhoneController* phone, PhoneStore* store, QObject* parent = nullptr);

    static CallSituation situationOf(const CurrentCall& calls, const PhoneStore* store);

    bool toggled() const { return toggled_; }
    void setToggled(bool on);
    QString displayTitle() const;
    QString numberLine() const;
    QByteArray photo() const;
    QString statusText() const;
    QString heldLabel() const;
    QString remoteHeldLabel() const;
    QString mutedLabel() const;
    QString muteTitle() const { return CallViewRules::mute(situation()).title; }
    QString muteSymbol() const { return CallViewRules::mute(situation()).symbol; }
    int muteKind() const { return static_cast<int>(CallViewRules::mute(situation()).kind); }
    QString holdTitle() const { return CallViewRules::hold(situation()).title; }
    QString holdSymbol() const { return CallViewRules::hold(situation()).symbol; }
    int holdKind() const { return static_cast<int>(CallViewRules::hold(situation()).kind); }
    QString holdTooltip() const;
    QString rejectTitle() const { return CallViewRules::reject(situation()).title; }
    QString acceptTitle() const { return CallViewRules::accept(situation()).title; }
    QString waitingTitle() const;
    QString waitingNumber() const;
    QString waitingRawNumber() const;
    QString heldTitle() const;
    QDateTime heldSince() const;
    bool ringing() const;
    bool connected() const;
    bool sipControls() const;
    bool demo() const;
    bool showsNote() const;
    bool quickPanelAllowed() const;
    bool quickPanelVisible() const;
    QString quickPanelSide() const;

    // The keys of the view: Return answers, Escape hangs up, each only while no text field
    // has the focus and no popup is open.
    Q_INVOKABLE bool returnAnswers(bool textFocused, bool popupOpen) const;
    Q_INVOKABLE bool escapeHangsUp(bool textFocused, bool popupOpen) const;

signals:
    void changed();

private:
    CallSituation situation() const;

    QPointer<PhoneController> phone_;
    QPointer<PhoneStore> store_;
    bool toggled_ = false;
};

} // namespace rz
