/*
 * Takes edits of the account from QML and announces changes property by property. The setters for
 * texts and the port let SIPAccount judge the value first and stop at a refusal; otherwise they
 * hand edit a function that changes one field. The password and the connect switch go to edit
 * unchecked. In apply the held account is replaced and compared with its predecessor, which
 * decides the signals sent.
 */
#include "store/account/SIPAccountObject.h"

namespace rz {

namespace {

// A problem of SIPAccount as the settings objects' refusal.
SettingsValues::Checked<QString> checkedText(const QString& text, const std::optional<QString>& problem)
{
    if (problem)
        return SettingsValues::Refusal{*problem};
    return text;
}

} // namespace

SIPAccountObject::SIPAccountObject(SettingsContext& context, SIPAccount value, std::function<void(const SIPAccount&)> commit,
                                   QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
{
}

void SIPAccountObject::setDisplayName(const QString& name)
{
    if (refused(checkedText(name, SIPAccount::displayNameProblem(name)), &SIPAccountObject::displayNameChanged))
        return;
    edit([&](SIPAccount& a) { a.displayName = name; });
}

void SIPAccountObject::setUsername(const QString& name)
{
    if (refused(checkedText(name, SIPAccount::usernameProblem(name)), &SIPAccountObject::usernameChanged))
        return;
    // Kept as typed, blanks at the ends included; isComplete trims for itself.
    edit([&](SIPAccount& a) { a.username = name; });
}

void SIPAccountObject::setPassword(const QString& password)
{
    // Neither checked nor trimmed, since a blank may be part of a password.
    edit([&](SIPAccount& a) { a.password = password; });
}

void SIPAccountObject::setRegistrar(const QString& registrar)
{
    if (refused(checkedText(registrar, SIPAccount::registrarProblem(registrar)), &SIPAccountObject::registrarChanged))
        return;
    edit([&](SIPAccount& a) { a.registrar = registrar; });
}

void SIPAccountObject::setPort(int port)
{
    std::optional<QString> problem = SIPAccount::portProblem(port);
    // Both branches name Checked<int> because a Refusal and a plain int have no common type for
    // the conditional.
    SettingsValues::Checked<int> checked = problem ? SettingsValues::Checked<int>(SettingsValues::Refusal{*problem})
                                                   : SettingsValues::Checked<int>(port);
    if (refused(checked, &SIPAccountObject::portChanged))
        return;
    edit([&](SIPAccount& a) { a.port = port; });
}

void SIPAccountObject::setAutoConnect(bool on)
{
    edit([&](SIPAccount& a) { a.autoConnect = on; });
}

void SIPAccountObject::setAuthName(const QString& name)
{
    if (refused(checkedText(name, SIPAccount::authNameProblem(name)), &SIPAccountObject::authNameChanged))
        return;
    edit([&](SIPAccount& a) { a.authName = name; });
}

void SIPAccountObject::apply(const SIPAccount& value)
{
    // The new account is in place before the first signal, so a slot that reads several properties
    // sees them all from the new value.
    SIPAccount old = std::exchange(value_, value);
    if (old.displayName != value.displayName)
        emit displayNameChanged();
    if (old.username != value.username)
        emit usernameChanged();
    if (old.password != value.password)
        emit passwordChanged();
    if (old.registrar != value.registrar)
        emit registrarChanged();
    if (old.port != value.port)
        emit portChanged();
    if (old.autoConnect != value.autoConnect)
        emit autoConnectChanged();
    if (old.authName != value.authName)
        emit authNameChanged();
    // Derived from three fields, so it is compared as a result: entering the last missing user
    // name sends usernameChanged and this signal, while changing "anna" to "berta" sends only the
    // former.
    if (old.isComplete() != value.isComplete())
        emit isCompleteChanged();
}

} // namespace rz
