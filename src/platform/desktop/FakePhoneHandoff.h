#pragma once

#include "platform/desktop/PhoneHandoff.h"

#include <QStringList>

namespace rz {

// The hand-off in memory: keeps the links and answers with the result the test chose.
class FakePhoneHandoff : public PhoneHandoff {
public:
    explicit FakePhoneHandoff(Result result = Result::started) : result_(result) {}
    Result open(const QString& link) override
    {
        links_.append(link);
        return result_;
    }
    void setResult(Result result) { result_ = result; }
    const QStringList& links() const { return links_; }

private:
    Result result_;
    QStringList links_;
};

} // namespace rz
