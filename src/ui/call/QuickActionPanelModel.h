#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

class PhoneController;
class PhoneStore;

// The quick-action panel's content for QML, from the store's quick-action settings and the
// call's situation (QuickActionLayout): its title, the sections with their visible buttons,
// and the message of the last refused press. Folding a section stores the settings.
//   sections: [{id, name, collapsed, count, tooltip, actions: [{id, alias, caption, symbol,
//              tooltip, missing, enabled, number, shortcut}]}]
class QuickActionPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString context READ context NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(int idealWidth READ idealWidth NOTIFY changed)
    // The controller's answer to the last press; empty after one it carried out.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit QuickActionPanelModel(QObject* parent = nullptr);
    QuickActionPanelModel(PhoneController* phone, PhoneStore* store, QObject* parent = nullptr);

    QString context() const;
    QString title() const;
    QVariantList sections() const;
    int idealWidth() const;
    QString message() const { return message_; }

    // Folds or unfolds the section and stores the settings; an unknown id changes nothing.
    Q_INVOKABLE void toggle(const QString& sectionId);
    // Runs the button through the controller; its refusal becomes the message.
    Q_INVOKABLE void run(const QString& actionId);
    // The button a shortcut number belongs to, "" for none or an incomplete one.
    Q_INVOKABLE QString actionFor(int number) const;

signals:
    void changed();
    void messageChanged();

private:
    QPointer<PhoneController> phone_;
    QPointer<PhoneStore> store_;
    QString message_;
};

} // namespace rz
