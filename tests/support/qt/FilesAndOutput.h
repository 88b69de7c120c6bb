#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace rz::test {

// The whole content of a file, or `whenUnreadable` when it cannot be opened: a test that
// must tell an absent file from an empty one passes a marker such as "<missing>".
inline QByteArray readFile(const QString& path, const QByteArray& whenUnreadable = {})
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : whenUnreadable;
}

// Replaces a file with `bytes`, making its folder first, as a test prepares what the code
// under test will find.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What the program printed on standard output while `work` ran.
template <typename Work>
std::string printedDuring(Work&& work)
{
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

} // namespace rz::test
