#pragma once

#include <QString>

namespace rz {

// Compares numbers by their normalised forms (see PhoneStore::normalized). The wanted number
// is normalised once; the numbers it is compared with are normalised on the fly into a
// buffer on the stack, so a scan of a long list allocates nothing.
class NumberMatcher {
public:
    explicit NumberMatcher(const QString& number);

    static QString normalized(const QString& number);

    const QString& normalized() const { return wanted_; }
    // At least this many digits: lookups ignore shorter numbers.
    bool hasDigits(qsizetype minimum) const { return wanted_.size() >= minimum; }
    bool matches(const QString& number) const;

private:
    QString wanted_;
};

} // namespace rz
