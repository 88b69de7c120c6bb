#pragma once

#include <QObject>
#include <QString>

namespace rz {

// The state of the one current call: idle, or calling, ringing or connected with the other
// party's number. Published to QML as two values, the kind and the number.
class PhoneCallState {
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString number READ number CONSTANT)
public:
    enum class Kind { idle, calling, ringing, connected };
    Q_ENUM(Kind)

    PhoneCallState() = default;
    static PhoneCallState idle() { return {}; }
    static PhoneCallState calling(QString number) { return PhoneCallState(Kind::calling, std::move(number)); }
    static PhoneCallState ringing(QString number) { return PhoneCallState(Kind::ringing, std::move(number)); }
    static PhoneCallState connected(QString number) { return PhoneCallState(Kind::connected, std::move(number)); }

    Kind kind() const { return kind_; }
    // Empty for idle.
    const QString& number() const { return number_; }

    bool operator==(const PhoneCallState&) const = default;

private:
    PhoneCallState(Kind kind, QString number)
        : kind_(kind)
        , number_(std::move(number))
    {
    }
    Kind kind_ = Kind::idle;
    QString number_;
};

} // namespace rz
