#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

namespace rz {

// The steps of the settings pages' setup guides, and the converter that shows their bold
// passages: a pair of "**" marks bold text. The steps begin with "1. ", "2. " …, which
// Markdown would turn into a list of its own numbering, so they are converted here into Qt's
// styled text (Text.StyledText) with nothing but <b> and escaped characters.
//   GuideText.phoneSteps, GuideText.fritzDataSteps (already styled), GuideText.style(text)
class GuideText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList phoneSteps READ phoneSteps CONSTANT)
    Q_PROPERTY(QStringList fritzDataSteps READ fritzDataSteps CONSTANT)

public:
    using QObject::QObject;

    // Every character of the text stands as it is (<, > and & escaped); the text between a
    // "**" and the next one is bold. A last "**" without a partner stays as written; "\*" shows
    // an asterisk that marks nothing.
    static QString styled(const QString& text);

    // The six steps for making the computer an IP telephone of the router, and the five for
    // the router user that reads its data; `routerHost` is the router's local host name.
    static QStringList phoneStepTexts(const QString& routerHost);
    static QStringList fritzDataStepTexts(const QString& routerHost);

    QStringList phoneSteps() const;
    QStringList fritzDataSteps() const;
    Q_INVOKABLE QString style(const QString& text) const { return styled(text); }
};

} // namespace rz
