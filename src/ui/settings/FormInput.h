#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

namespace rz {

// What the settings forms check before they write a field: the German refusal the owner of
// the setting would give ("" when the text may be written), so that a page shows it under
// the field and writes nothing wrong. The texts are the owners' own (SIPAccount,
// RouterAddress, FritzBoxSync).
//   FormInput.portProblem(text), FormInput.portValue(text), FormInput.portText(5060) …
class FormInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A port as typed: decimal digits only, blanks at the ends allowed, no digit grouping;
    // nothing unless it reads as a whole number from 1 to 65535.
    static std::optional<int> parsePort(const QString& text);
    // A port without grouping ("5060").
    static QString formatPort(int port);

    Q_INVOKABLE QString portProblem(const QString& text) const;
    // The port the text reads as, or -1.
    Q_INVOKABLE int portValue(const QString& text) const { return parsePort(text).value_or(-1); }
    Q_INVOKABLE QString portText(int port) const { return formatPort(port); }

    Q_INVOKABLE QString usernameProblem(const QString& text) const;
    Q_INVOKABLE QString registrarProblem(const QString& text) const;
    Q_INVOKABLE QString authNameProblem(const QString& text) const;
    Q_INVOKABLE QString displayNameProblem(const QString& text) const;
    Q_INVOKABLE QString routerAddressProblem(const QString& text) const;
    Q_INVOKABLE QString routerUsernameProblem(const QString& text) const;
    // The same by the field's name ("port", "username", "registrar", "authName", "displayName",
    // "routerAddress", "routerUsername"), for a field that checks what it is given; "" for
    // any other name.
    Q_INVOKABLE QString problem(const QString& field, const QString& text) const;
};

} // namespace rz
