#pragma once

#include "DialSuggestions.h"
#include "calls/PhoneController.h"
#include "store/PhoneStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

namespace rz {

// What the dial pad shows and does for the text in its field (`number`, which the page keeps
// in step with the shell's dial number): a number to dial, or a part of a contact's name as
// soon as it holds a letter of any script. While typing, up to four contacts of the merged
// list are suggested, in its order: by name (ignoring case, not accents) or by a run of the
// number's digits. submit() (Return and the call button) dials the number as typed, or for a
// name the first suggestion's stored number; a name without a contact puts "Kein Kontakt mit
// dem Namen „…“ gefunden." into the controller's lastError.
//   DialPad { number: … }   suggestions, showsNotFound, canCall, canDelete, canSaveAsContact,
//                           modeCaption, keys; pressKey(k), deleteLast(), clear(), submit(),
//                           dialSuggestion(row), numberToSave()
class DialPad : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(QString trimmedNumber READ trimmedNumber NOTIFY numberChanged)
    Q_PROPERTY(bool isNameSearch READ isNameSearch NOTIFY numberChanged)
    Q_PROPERTY(rz::DialSuggestions* suggestions READ suggestions CONSTANT)
    // A name was typed and no contact has it: "Kein Kontakt gefunden" shows.
    Q_PROPERTY(bool showsNotFound READ showsNotFound NOTIFY suggestionsChanged)
    Q_PROPERTY(bool canCall READ canCall NOTIFY numberChanged)
    // Blanks alone can be deleted too.
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY numberChanged)
    Q_PROPERTY(bool canSaveAsContact READ canSaveAsContact NOTIFY canSaveAsContactChanged)
    // How calls are placed in the controller's call mode.
    Q_PROPERTY(QString modeCaption READ modeCaption NOTIFY modeCaptionChanged)
    Q_PROPERTY(QStringList keys READ keys CONSTANT)

public:
    // Reads the shared store and controller (SharedObjects), unless a test hands others.
    explicit DialPad(QObject* parent = nullptr);
    ~DialPad() override;
    void setSources(PhoneStore* store, PhoneController* phone);

    const QString& number() const { return number_; }
    void setNumber(const QString& number);
    QString trimmedNumber() const;
    bool isNameSearch() const { return isNameSearch(trimmedNumber()); }
    DialSuggestions* suggestions() const { return suggestions_; }
    const QList<Contact>& suggestedContacts() const;
    bool showsNotFound() const { return showsNotFound_; }
    bool canCall() const { return !trimmedNumber().isEmpty(); }
    bool canDelete() const { return !number_.isEmpty(); }
    bool canSaveAsContact() const { return canSaveAsContact_; }
    QString modeCaption() const;
    static QStringList keys();

    // Appends a key's label as it is, without a limit.
    Q_INVOKABLE void pressKey(const QString& key);
    // Takes away the last character as the reader sees it (a letter with its accents, an
    // emoji with its skin tone, a flag).
    Q_INVOKABLE void deleteLast();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void dialSuggestion(int row);
    // The number for "Nummer als Kontakt speichern": the text trimmed.
    Q_INVOKABLE QString numberToSave() const { return trimmedNumber(); }

    // Whether a text holds a letter of any script (by code point): then it is a name.
    static bool isNameSearch(QStringView text);
    static QString withoutLastCharacter(const QString& text);
    // "Kein Kontakt mit dem Namen „…“ gefunden.", the name cut short when it is very long.
    static QString notFoundText(const QString& name);

signals:
    void numberChanged();
    void suggestionsChanged();
    void canSaveAsContactChanged();
    void modeCaptionChanged();

private:
    // What the suggestions compare, per row of the merged list, made again when it changes.
    struct Entry {
        QString foldedName;
        QString digits;
    };
    void contactsChanged();
    void refresh();
    const QList<Entry>& entries();

    QPointer<PhoneStore> store_;
    QPointer<PhoneController> phone_;
    QList<QMetaObject::Connection> connections_;
    DialSuggestions* suggestions_;
    QString number_;
    bool showsNotFound_ = false;
    bool canSaveAsContact_ = false;
    QList<Entry> entries_;
    bool indexed_ = false;
};

} // namespace rz
