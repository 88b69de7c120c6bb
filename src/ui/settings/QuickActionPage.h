#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace rz {

class PhoneStore;

// What the quick-action page and its editor sheet show, worked out here: the texts of the
// button kinds, a row's symbol, detail and visibility lines, a section's header, the move
// and delete texts, and the greeting picker. The page makes one with the shared store;
// texts read through the greeting functions name `revision` so that they follow renames.
class QuickActionPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The greetings' names in store order, for the picker after its first entry.
    Q_PROPERTY(QStringList greetingNames READ greetingNames NOTIFY revisionChanged)
    // The picker's entries: "Bitte wählen …", then the greetings' names.
    Q_PROPERTY(QStringList greetingChoices READ greetingChoices NOTIFY revisionChanged)
    // The kinds as raw values and as the editor's radio choices, in the editor's order.
    Q_PROPERTY(QStringList kinds READ kinds CONSTANT)
    Q_PROPERTY(QStringList kindChoices READ kindChoices CONSTANT)
    // The same as rows for a list of radio buttons: raw and title.
    Q_PROPERTY(QVariantList kindRows READ kindRows CONSTANT)
public:
    explicit QuickActionPage(QObject* parent = nullptr);

    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    int revision() const { return revision_; }
    QStringList greetingNames() const;
    QStringList greetingChoices() const;
    static QVariantList kindRows();
    static QStringList kinds();
    static QStringList kindChoices();

    // By the raw value of a kind; an unknown kind gives "".
    Q_INVOKABLE static QString symbol(const QString& kind);
    Q_INVOKABLE static QString explanation(const QString& kind);
    Q_INVOKABLE static QString inCallFooter(const QString& kind);
    Q_INVOKABLE static bool needsGreeting(const QString& kind);
    // "Weiterleiten an 030 …", "Ablehnen", or the kind's text with the greeting's name.
    Q_INVOKABLE QString detail(const QString& kind, const QString& forwardNumber, const QString& greetingId) const;
    Q_INVOKABLE static QString whereShown(bool ringing, bool waiting, bool inCall);
    // "Abschnitt 1 · 3 von 20 Knöpfen"; `index` counts from 0.
    Q_INVOKABLE static QString sectionHeader(int index, int count, int maxPerSection);
    Q_INVOKABLE static QString deleteMessage(const QString& name, int count);
    Q_INVOKABLE static QString moveTitle(const QString& name);
    Q_INVOKABLE static QString limitLabel(int maxPerSection);
    // The greeting picker: 0 for none, 1 + the greeting's place, -1 for an id of no greeting.
    Q_INVOKABLE int choiceIndex(const QString& greetingId) const;
    // The id an entry carries: "" for the first.
    Q_INVOKABLE QString choiceId(int index) const;
    // The move menu of a button in the given section: every other section in stored order
    // as id, title ("In „Privat“ verschieben") and whether it has room. Follows `revision`.
    Q_INVOKABLE QVariantList moveTargets(const QString& sectionId) const;

signals:
    void storeChanged();
    void revisionChanged();

private:
    void bump();

    QPointer<PhoneStore> store_;
    QList<QMetaObject::Connection> storeConnections_;
    int revision_ = 0;
};

} // namespace rz
