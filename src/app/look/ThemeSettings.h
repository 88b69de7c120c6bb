#pragma once

#include "app/look/AppearanceMode.h"
#include "app/look/ButtonDesign.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace rz {

class Preferences;

// The user's look: the design of the call buttons, light or dark windows and three colours
// as #RRGGBB text. One instance per process. The five values are read from the preference
// store once, at creation (nothing is written then); every write stores its value at once,
// also when it did not change. A stored text that is no raw value gives the default and stays
// stored until the user changes the setting; a colour text is taken as it is, and whoever
// shows it falls back when it does not parse (the *Color properties do so).
class ThemeSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::ButtonDesignEnum::Value buttonDesign READ buttonDesign WRITE setButtonDesign NOTIFY buttonDesignChanged)
    Q_PROPERTY(rz::AppearanceModeEnum::Value appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString accentHex READ accentHex WRITE setAccentHex NOTIFY accentHexChanged)
    Q_PROPERTY(QString answerHex READ answerHex WRITE setAnswerHex NOTIFY answerHexChanged)
    Q_PROPERTY(QString hangUpHex READ hangUpHex WRITE setHangUpHex NOTIFY hangUpHexChanged)
    // The colours to draw with: the window tint and normal call buttons, the answer and call
    // buttons, the hang-up and decline buttons.
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY accentHexChanged)
    Q_PROPERTY(QColor answerColor READ answerColor NOTIFY answerHexChanged)
    Q_PROPERTY(QColor hangUpColor READ hangUpColor NOTIFY hangUpHexChanged)
    // The design page's presets: {id, name, hex, color}.
    Q_PROPERTY(QVariantList colorPresets READ colorPresetList CONSTANT)

public:
    static QString defaultAccentHex();  // "#3A5FCD"
    static QString defaultAnswerHex();  // "#30A14E"
    static QString defaultHangUpHex();  // "#E5484D"
    // The fixed colours that stand in for a stored text that does not parse.
    static QColor systemBlue();
    static QColor systemGreen();
    static QColor systemRed();

    // The preference store of the whole system (Showcase::defaults()).
    explicit ThemeSettings(QObject* parent = nullptr);
    explicit ThemeSettings(Preferences& preferences, QObject* parent = nullptr);

    ButtonDesign buttonDesign() const { return buttonDesign_; }
    void setButtonDesign(ButtonDesign design);
    AppearanceMode appearance() const { return appearance_; }
    void setAppearance(AppearanceMode mode);
    const QString& accentHex() const { return accentHex_; }
    void setAccentHex(const QString& hex);
    const QString& answerHex() const { return answerHex_; }
    void setAnswerHex(const QString& hex);
    const QString& hangUpHex() const { return hangUpHex_; }
    void setHangUpHex(const QString& hex);

    // The accent text, else "#3A5FCD"; the answer text, else the system green; the hang-up
    // text, else the system red.
    QColor accentColor() const;
    QColor answerColor() const;
    QColor hangUpColor() const;
    QVariantList colorPresetList() const;

    // Sets the three colours back to their defaults and stores them; design and appearance
    // stay.
    Q_INVOKABLE void resetColors();
    // A colour picker's choice for "accentHex", "answerHex" or "hangUpHex", stored as its
    // #RRGGBB text. False, changing nothing, for another field or a colour without a text.
    Q_INVOKABLE bool setColorFromPicker(const QString& field, const QColor& color);

signals:
    void buttonDesignChanged();
    void appearanceChanged();
    void accentHexChanged();
    void answerHexChanged();
    void hangUpHexChanged();

private:
    void setHex(const QString& key, const QString& value, QString& field, void (ThemeSettings::*notify)());

    Preferences& preferences_;
    ButtonDesign buttonDesign_ = ButtonDesign::classic;
    AppearanceMode appearance_ = AppearanceMode::system;
    QString accentHex_;
    QString answerHex_;
    QString hangUpHex_;
};

} // namespace rz
