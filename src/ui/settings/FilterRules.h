#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

namespace rz {

// What the page "VIP & Sperrliste" decides without a window (singleton FilterRules): when
// "Sperren" may be pressed, how a block-list entry is titled, and the actions a blocked call
// may take with their labels.
class FilterRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The raw values of BlockAction in the picker's order, and their labels.
    Q_PROPERTY(QStringList actions READ actions CONSTANT)
    Q_PROPERTY(QStringList actionLabels READ actionLabels CONSTANT)
    // The prompt of the number field: a made-up landline number.
    Q_PROPERTY(QString numberPrompt READ numberPrompt CONSTANT)
    // The store's call filter (Store.settings.callFilter), which the page edits in place.
    Q_PROPERTY(QObject* callFilter READ callFilter CONSTANT)

public:
    using QObject::QObject;

    // Whether the typed number has the three digits the block list needs once normalised
    // (the bare "+49" is a single 0 and does not).
    static bool blockable(const QString& number);
    // An entry's first line is its label when it has one, else its number; the second line
    // is the number, only below a label.
    static QString title(const QString& number, const QString& label);
    static QString subtitle(const QString& number, const QString& label);

    static QStringList actions();
    static QStringList actionLabels();
    static QString numberPrompt();

    QObject* callFilter() const;

    Q_INVOKABLE bool canBlock(const QString& number) const { return blockable(number); }
    Q_INVOKABLE QString rowTitle(const QString& number, const QString& label) const { return title(number, label); }
    Q_INVOKABLE QString rowSubtitle(const QString& number, const QString& label) const { return subtitle(number, label); }
};

} // namespace rz
