/*
 * Holds the look settings in memory and mirrors each write to the preference store. The
 * constructor fills the fields from the store; afterwards getters read only the fields, so a
 * change made to the store by other means is not noticed here. Every setter stores first, then
 * compares, then updates the field and emits. The three colour setters share setHex(), and
 * resetColors() and setColorFromPicker() go through those setters, so they store and notify in the
 * same way.
 */
#include "app/look/ThemeSettings.h"

#include "app/look/ColorHex.h"
#include "app/look/ColorPreset.h"
#include "platform/desktop/Preferences.h"
#include "store/records/RawEnum.h"
#include "store/showcase/Showcase.h"

#include <QVariantMap>

namespace rz {

namespace {

const QString buttonsKey = QStringLiteral("designButtons");
const QString appearanceKey = QStringLiteral("designAppearance");
const QString accentKey = QStringLiteral("designAccent");
const QString answerKey = QStringLiteral("designAnswer");
const QString hangUpKey = QStringLiteral("designHangUp");

} // namespace

// The same text stands in the first row of ColorPreset::all(); the two have to be changed
// together.
QString ThemeSettings::defaultAccentHex()
{
    return QStringLiteral("#3A5FCD");
}

QString ThemeSettings::defaultAnswerHex()
{
    return QStringLiteral("#30A14E");
}

QString ThemeSettings::defaultHangUpHex()
{
    return QStringLiteral("#E5484D");
}

QColor ThemeSettings::systemBlue()
{
    return QColor(0x00, 0x7A, 0xFF);
}

QColor ThemeSettings::systemGreen()
{
    return QColor(0x34, 0xC7, 0x59);
}

QColor ThemeSettings::systemRed()
{
    return QColor(0xFF, 0x3B, 0x30);
}

ThemeSettings::ThemeSettings(QObject* parent)
    : ThemeSettings(Showcase::defaults(), parent)
{
}

// Only a reference to the store is kept, so the store must outlive this object.
ThemeSettings::ThemeSettings(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , preferences_(preferences)
{
    if (auto stored = preferences_.stringValue(buttonsKey))
        buttonDesign_ = fromRawValue<ButtonDesign>(*stored).value_or(ButtonDesign::classic);
    if (auto stored = preferences_.stringValue(appearanceKey))
        appearance_ = fromRawValue<AppearanceMode>(*stored).value_or(AppearanceMode::system);
    accentHex_ = preferences_.stringValue(accentKey).value_or(defaultAccentHex());
    answerHex_ = preferences_.stringValue(answerKey).value_or(defaultAnswerHex());
    hangUpHex_ = preferences_.stringValue(hangUpKey).value_or(defaultHangUpHex());
}

void ThemeSettings::setButtonDesign(ButtonDesign design)
{
    // Stored before the comparison on purpose: an unreadable stored text loads as classic, and if
    // the user then picks classic, the field does not change but the bad text still has to be
    // replaced.
    preferences_.setString(buttonsKey, rawValue(design));
    if (design == buttonDesign_)
        return;
    buttonDesign_ = design;
    emit buttonDesignChanged();
}

void ThemeSettings::setAppearance(AppearanceMode mode)
{
    preferences_.setString(appearanceKey, rawValue(mode));
    if (mode == appearance_)
        return;
    appearance_ = mode;
    emit appearanceChanged();
}

// The common path of the three colour setters: key names the stored entry, field is the member to
// update and notify the signal to emit. The text is not checked here.
void ThemeSettings::setHex(const QString& key, const QString& value, QString& field, void (ThemeSettings::*notify)())
{
    preferences_.setString(key, value);
    if (value == field)
        return;
    // Updated before the signal, so that listeners reading the property get the new value.
    field = value;
    emit(this->*notify)();
}

void ThemeSettings::setAccentHex(const QString& hex)
{
    setHex(accentKey, hex, accentHex_, &ThemeSettings::accentHexChanged);
}

void ThemeSettings::setAnswerHex(const QString& hex)
{
    setHex(answerKey, hex, answerHex_, &ThemeSettings::answerHexChanged);
}

void ThemeSettings::setHangUpHex(const QString& hex)
{
    setHex(hangUpKey, hex, hangUpHex_, &ThemeSettings::hangUpHexChanged);
}

QColor ThemeSettings::accentColor() const
{
    // The system blue is only a last resort, reached if the default text itself did not parse.
    return colorFromHex(accentHex_).value_or(colorFromHex(defaultAccentHex()).value_or(systemBlue()));
}

QColor ThemeSettings::answerColor() const
{
    // The fallback differs from the default: with nothing stored the colour is #30A14E, with an
    // unreadable text it is the system green #34C759.
    return colorFromHex(answerHex_).value_or(systemGreen());
}

QColor ThemeSettings::hangUpColor() const
{
    return colorFromHex(hangUpHex_).value_or(systemRed());
}

QVariantList ThemeSettings::colorPresetList() const
{
    QVariantList list;
    for (const ColorPreset& preset : ColorPreset::all()) {
        list.append(QVariantMap{{QStringLiteral("id"), preset.id},
                                {QStringLiteral("name"), preset.name},
                                {QStringLiteral("hex"), preset.hex},
                                {QStringLiteral("color"), colorFromHex(preset.hex).value_or(QColor())}});
    }
    return list;
}

void ThemeSettings::resetColors()
{
    // Each setter emits only if its text changes, so resetting colours that already have their
    // defaults stores them without a signal.
    setAccentHex(defaultAccentHex());
    setAnswerHex(defaultAnswerHex());
    setHangUpHex(defaultHangUpHex());
}

bool ThemeSettings::setColorFromPicker(const QString& field, const QColor& color)
{
    void (ThemeSettings::*setter)(const QString&) = nullptr;
    if (field == QLatin1String("accentHex"))
        setter = &ThemeSettings::setAccentHex;
    else if (field == QLatin1String("answerHex"))
        setter = &ThemeSettings::setAnswerHex;
    else if (field == QLatin1String("hangUpHex"))
        setter = &ThemeSettings::setHangUpHex;
    // Converted before anything is stored, so a refused call leaves no trace. QColor(58, 95, 205),
    // for example, becomes "#3A5FCD".
    std::optional<QString> hex = hexString(color);
    if (!setter || !hex)
        return false;
    (this->*setter)(*hex);
    return true;
}

} // namespace rz
