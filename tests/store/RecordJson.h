/*
 * Reads JSON text from a test row, runs a record's reader on it and checks the result, either row
 * by row or as a round trip. The caller passes the reader, so strict and tolerant ones share the
 * same loops, and a row's check runs only on a value that was read.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace rz::test {

inline QJsonValue json(const char* text)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // Broken text fails the test but does not stop it; the result is then an empty array.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

inline std::string compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// One row of a reading table: the stored text and whether it reads; a check looks at the
// record that was read.
template <typename T>
struct ReadCase {
    ReadCase(const char* caseName, const char* text, bool expectedToRead, std::function<void(const T&)> checkRead = nullptr)
        : name(caseName)
        , json(text)
        , reads(expectedToRead)
        , check(std::move(checkRead))
    {
    }
    const char* name;
    const char* json;
    bool reads;
    std::function<void(const T&)> check;
};

template <typename T, typename Read>
void runReadCases(const std::vector<ReadCase<T>>& cases, Read read)
{
    for (const ReadCase<T>& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<T> value = read(json(c.json));
        // The assertion ends the loop, so later rows do not run after a mismatch.
        ASSERT_EQ(value.has_value(), c.reads) << c.json;
        if (value && c.check)
            c.check(*value);
    }
}

// Reading and writing again gives back exactly the stored object.
template <typename T, typename Read>
void expectRoundTrip(const char* text, Read read)
{
    QJsonValue stored = json(text);
    std::optional<T> value = read(stored);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(compact(value->toJson()), compact(stored.toObject()));
    std::optional<T> again = read(value->toJson());
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == *value);
}

} // namespace rz::test

// gtest finds this overload through argument-dependent lookup, so it must sit in QString's own
// namespace, also when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
