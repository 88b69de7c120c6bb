#include "platform/desktop/Preferences.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

namespace rz {

QString Preferences::standardDomain()
{
    return QStringLiteral("de.local.ReziziRiza");
}

QString Preferences::showcaseDomain()
{
    return QStringLiteral("de.local.ReziziRiza.vorfuehrung");
}

QString Preferences::domainPath(const QString& domain)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ReziziRiza/")
        + domain + QStringLiteral(".json");
}

Preferences::Preferences(QString filePath, std::function<qint64()> unixSecondsNow)
    : file_(std::move(filePath), std::move(unixSecondsNow),
            {QStringLiteral(", die Datei bleibt unverändert"),
             QStringLiteral("Die unlesbare alte Datei konnte nicht gesichert werden und wird nicht überschrieben."), false})
{
    load();
}

void Preferences::load()
{
    std::optional<QByteArray> bytes = file_.read();
    if (!bytes)
        return;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        values_ = document.object();
    else
        damagedNotice_ = file_.setAside();
}

void Preferences::writeLocked()
{
    file_.write(QJsonDocument(values_).toJson(QJsonDocument::Compact), QFileInfo(file_.path()).absolutePath(), false);
}

std::optional<bool> Preferences::boolValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<double> Preferences::doubleValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> Preferences::integerValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isDouble())
        return std::nullopt;
    double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return v.toInteger(static_cast<qint64>(d));
}

std::optional<QString> Preferences::stringValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QJsonObject> Preferences::objectValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

QJsonValue Preferences::value(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

bool Preferences::contains(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return values_.contains(key);
}

QStringList Preferences::keys() const
{
    QMutexLocker lock(&mutex_);
    return values_.keys();
}

void Preferences::setBool(const QString& key, bool value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setDouble(const QString& key, double value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setInteger(const QString& key, qint64 value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setString(const QString& key, const QString& value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setObject(const QString& key, const QJsonObject& value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setValue(const QString& key, const QJsonValue& value)
{
    QMutexLocker lock(&mutex_);
    // JSON has no form for NaN or infinity; such a value would come back as something else.
    if (value.isUndefined() || (value.isDouble() && !std::isfinite(value.toDouble())))
        return;
    values_.insert(key, value);
    writeLocked();
}

void Preferences::remove(const QString& key)
{
    QMutexLocker lock(&mutex_);
    values_.remove(key);
    writeLocked();
}

} // namespace rz
