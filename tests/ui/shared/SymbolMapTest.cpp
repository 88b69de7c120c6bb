// The symbol map: every symbol name the views use in QML and C++ has a row, and every row's
// glyph is in the embedded font.
#include "app/look/SymbolFont.h"
#include "app/look/SymbolMap.h"

#include <QDirIterator>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

namespace rz {
namespace symbol_map_test {

QStringList literalsIn(const QString& text)
{
    static const QRegularExpression literal(QStringLiteral(R"re("([^"\\]*)")re"));
    QStringList found;
    for (auto it = literal.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

// The body of a function from its opening brace to the matching closing one.
QString bodyFrom(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == u'{')
            ++depth;
        else if (text[i] == u'}' && --depth == 0)
            return text.mid(open, i - open + 1);
    }
    return {};
}

// Where symbol names are written, by the project's convention: in QML the value of a property
// called `symbol`, `…Symbol` or `systemImage` (up to the end of its line or a ";") and the argument of
// Symbols.glyph(); in C++ the literals of a function whose name holds "symbol" and the
// arguments of SymbolMap and SymbolFont.
QStringList symbolNamesIn(const QString& text, bool qml)
{
    static const QRegularExpression qmlProperty(QStringLiteral(R"re(\b(symbol|\w+Symbol|systemImage)\s*:\s*([^;\n]*))re"),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression glyphCall(QStringLiteral(R"re(Symbol(?:s|Map|Font)(?:\.|::)\w+\(\s*(?:QStringLiteral\()?"([^"]+)")re"));
    static const QRegularExpression symbolFunction(QStringLiteral(R"re(^[\w:<> ]*\b\w*[sS]ymbol\w*\([^;{]*\)\s*(const)?\s*$)re"),
                                                   QRegularExpression::MultilineOption);
    QStringList found;
    for (auto m = glyphCall.globalMatch(text); m.hasNext();)
        found.append(m.next().captured(1));
    if (qml) {
        for (auto m = qmlProperty.globalMatch(text); m.hasNext();)
            found += literalsIn(m.next().captured(2));
    } else {
        for (auto m = symbolFunction.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            found += literalsIn(bodyFrom(text, text.indexOf(u'{', match.capturedEnd())));
        }
    }
    found.removeAll(QString());
    return found;
}

QMap<QString, QString> symbolNamesUsed()
{
    QMap<QString, QString> names;  // name → first file that uses it
    QDirIterator it(QStringLiteral(RZ_SOURCE_DIR "/src"), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (path.endsWith(QLatin1String("/SymbolMap.cpp")) || !file.open(QIODevice::ReadOnly))
            continue;
        const QString where = path.mid(QStringLiteral(RZ_SOURCE_DIR "/").size());
        for (const QString& name : symbolNamesIn(QString::fromUtf8(file.readAll()), path.endsWith(QLatin1String(".qml")))) {
            if (!names.contains(name))
                names.insert(name, where);
        }
    }
    return names;
}

TEST(SymbolMap, TheScanFindsSymbolNamesWhereTheConventionPutsThem)
{
    const QString qml = QStringLiteral(
        "SymbolIcon { symbol: ok ? \"checkmark.circle.fill\" : \"exclamationmark.triangle.fill\" }\n"
        "CallControl { systemImage: \"phone.down.fill\"; title: \"Auflegen\" }\n"
        "Row { property string leadingSymbol: \"mic\" }\n"
        "Label { text: Symbols.glyph(\"trash\") + \"kein Symbol\" }\n"
        "TestCase { name: \"kein.symbol\" }\n");
    EXPECT_EQ(symbolNamesIn(qml, true), (QStringList{"trash", "checkmark.circle.fill", "exclamationmark.triangle.fill",
                                                     "phone.down.fill", "mic"}));
    const QString cpp = QStringLiteral(
        "std::string Device::symbol() const\n{\n    if (x) { return \"headphones\"; }\n    return \"mic\";\n}\n"
        "QString title() const\n{\n    return \"Mikrofon\";\n}\n"
        "QImage i = SymbolFont::image(QStringLiteral(\"phone\"), 16, c);\n");
    EXPECT_EQ(symbolNamesIn(cpp, false), (QStringList{"phone", "headphones", "mic"}));
}

TEST(SymbolMap, EverySymbolNameUsedInQmlAndCppHasARow)
{
    const QMap<QString, QString> used = symbolNamesUsed();
    // The scan sees the names it must see: the device symbols of the audio engine, the
    // symbols of the shared views.
    for (const char* known : {"desktopcomputer", "airpodspro", "slider.vertical.3", "airplayaudio"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(known))) << known;
    for (auto it = used.begin(); it != used.end(); ++it)
        EXPECT_NE(SymbolMap::find(it.key()), nullptr) << "„" << it.key().toStdString() << "“ in " << it.value().toStdString();
}

TEST(SymbolMap, EveryGlyphIsInTheEmbeddedFont)
{
    QFile file(SymbolFont::fontResource());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont font(file.readAll(), 24);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), SymbolFont::family());
    QSet<QString> names;
    for (const SymbolMap::Entry& entry : SymbolMap::all()) {
        EXPECT_TRUE(font.supportsCharacter(QChar(entry.codepoint))) << entry.symbol << " → " << entry.material;
        EXPECT_FALSE(names.contains(QString::fromLatin1(entry.symbol))) << "doppelt: " << entry.symbol;
        names.insert(QString::fromLatin1(entry.symbol));
    }
}

TEST(SymbolFont, DrawsASymbolAndShipsTheFontsLicence)
{
    const QImage image = SymbolFont::image(QStringLiteral("phone.fill"), 32, Qt::black);
    ASSERT_FALSE(image.isNull());
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(inked, 32 * 32 / 10);
    EXPECT_TRUE(SymbolFont::image(QStringLiteral("kein.symbol"), 32, Qt::black).isNull());
    EXPECT_TRUE(SymbolFont::licenseText().contains(QLatin1String("Apache License")));
    EXPECT_TRUE(SymbolFont::licenseText().contains(QLatin1String("Material Design Authors")));
}

} // namespace symbol_map_test
} // namespace rz
