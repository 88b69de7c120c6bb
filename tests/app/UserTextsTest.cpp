// Every text a user can read, in C++ and QML, names the things of this desktop: none of the
// other platform's words from the glossary (DEVELOPERS.md) appear outside identifiers and raw
// values.
#include "support/qt/FilesAndOutput.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace rz {
namespace {

// The glossary's left column, as words.
const QRegularExpression otherPlatform(
    QStringLiteral("(?<![\\p{L}\\p{N}])(Mac|macOS|Apple|FaceTime|iPhone|Finder|Safari|Submarine|AVAudioConverter|"
                   "Systemeinstellungen|Menüleiste|Dock)(?![\\p{L}\\p{N}])|⌘"));
// A literal without blanks made only of these is a key, a raw value, a name or a path, which
// never change ("iPhone", "showAppleContacts", "-TamberShowcase").
const QRegularExpression rawValue(QStringLiteral("^[-A-Za-z0-9_.:/#@]*$"));

struct Literal {
    int line;
    QString text;
};

// The string literals of a C++ or QML file, comments and #include lines left out. Escapes are
// kept as written; adjacent literals stay apart, each is judged alone.
QList<Literal> literalsOf(const QString& source, bool singleQuotesToo)
{
    QList<Literal> literals;
    int line = 1;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
            --i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(source[i] == u'*' && source[i + 1] == u'/')) {
                if (source[i] == u'\n')
                    ++line;
                ++i;
            }
            ++i;
        } else if (c == u'#' && (i == 0 || source[i - 1] == u'\n')) {
            while (i < n && source[i] != u'\n')
                ++i;
            --i;
        } else if (c == u'"' || (singleQuotesToo && c == u'\'')) {
            Literal literal{line, {}};
            for (++i; i < n && source[i] != c; ++i) {
                if (source[i] == u'\\' && i + 1 < n)
                    literal.text += source[i++];
                if (source[i] == u'\n')
                    ++line;
                literal.text += source[i];
            }
            literals.append(literal);
        } else if (c == u'\'' && !singleQuotesToo) {
            // A character literal, or a digit separator: skip to its end on the same line.
            qsizetype end = source.indexOf(u'\'', i + 1);
            if (end > i && end - i <= 4 && !source.mid(i, end - i).contains(u'\n'))
                i = end;
        }
    }
    return literals;
}

TEST(UserTexts, TheScannerFindsLiteralsButNotCommentsOrIncludes)
{
    const QString cpp = QStringLiteral("#include \"Apple.h\"\n// Mac\nauto a = \"Ist der Mac da?\"; /* Apple */ char c = '\"';\n"
                                       "auto b = QStringLiteral(\"iPhone\"); auto d = u\"Zum \\\"iPhone\\\"\";");
    const QList<Literal> found = literalsOf(cpp, false);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].text, QStringLiteral("Ist der Mac da?"));
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[1].text, QStringLiteral("iPhone"));
    EXPECT_TRUE(otherPlatform.match(found[0].text).hasMatch());
    EXPECT_TRUE(rawValue.match(found[1].text).hasMatch());
    EXPECT_TRUE(otherPlatform.match(found[2].text).hasMatch());
    EXPECT_FALSE(otherPlatform.match(QStringLiteral("Das macht nichts, Macher")).hasMatch());
    EXPECT_TRUE(otherPlatform.match(QStringLiteral("Apple-AEC")).hasMatch());
    EXPECT_TRUE(otherPlatform.match(QStringLiteral("Wählfeld öffnen (⌘L)")).hasMatch());
    EXPECT_EQ(literalsOf(QStringLiteral("text: 'Mac mini'"), true).size(), 1);
}

TEST(UserTexts, NoneNamesTheOtherPlatform)
{
    QStringList findings;
    QDirIterator files(QStringLiteral(RZ_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString source = QString::fromUtf8(test::readFile(path));
        for (const Literal& literal : literalsOf(source, path.endsWith(QStringLiteral(".qml")))) {
            if (rawValue.match(literal.text).hasMatch())
                continue;
            if (otherPlatform.match(literal.text).hasMatch())
                findings.append(QStringLiteral("%1:%2: \"%3\"")
                                    .arg(path.mid(qsizetype(sizeof(RZ_SOURCE_DIR))), QString::number(literal.line), literal.text));
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << "Texts of the other platform (see the glossary in DEVELOPERS.md):\n"
                                    << findings.join(u'\n').toStdString();
}

} // namespace
} // namespace rz
