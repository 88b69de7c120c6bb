/*
 * Reduces text from outside to the characters a telephone number may hold. The three conversions
 * share the filter kept, each naming the symbols it lets through, and kept leaves the decision
 * about digits to asciiDigit. A link is first stripped of its scheme, encoding, slashes and
 * parameters, and only the filtered rest is checked for digits and length.
 */
#include "calls/CallNumber.h"

#include <QChar>

namespace rz {

namespace {

// Each character of the text once, those outside the basic plane included (a surrogate pair
// is one character).
template <typename F>
void forEachCharacter(const QString& text, F f)
{
    const QList<uint> characters = text.toUcs4();
    for (uint c : characters)
        f(char32_t(c));
}

// A "#" survives if it is to be escaped or is listed in allowed, otherwise it is dropped like
// other characters. "*21#" becomes "*21%23" for dialString and "*21" for handoffNumber.
QString kept(const QString& text, const char* allowed, bool escapeHash)
{
    QString result;
    forEachCharacter(text, [&](char32_t c) {
        if (std::optional<char> digit = CallNumber::asciiDigit(c)) {
            result.append(QLatin1Char(*digit));
            return;
        }
        if (c == U'#' && escapeHash) {
            result.append(QStringLiteral("%23"));
            return;
        }
        for (const char* a = allowed; *a; ++a) {
            if (c == char32_t(*a)) {
                result.append(QLatin1Char(*a));
                return;
            }
        }
    });
    return result;
}

} // namespace

std::optional<char> CallNumber::asciiDigit(char32_t character)
{
    // The category is tested before the value because a character such as "²" has a numeric value
    // in Unicode without being a decimal digit.
    if (QChar::category(character) != QChar::Number_DecimalDigit)
        return std::nullopt;
    const int value = QChar::digitValue(character);
    if (value < 0 || value > 9)
        return std::nullopt;
    return char('0' + value);
}

CallNumber::Link CallNumber::fromLink(const QString& linkText)
{
    const QString trimmed = linkText.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 0)
        return {};
    const QString scheme = trimmed.left(colon).toLower();
    if (scheme != u"tel" && scheme != u"callto")
        return {};
    QString text = trimmed.mid(colon + 1);
    // Text that is no valid percent-encoding stays as it is.
    const QByteArray encoded = text.toUtf8();
    const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
    // A replacement character that appears only after decoding shows that the bytes were not
    // UTF-8. If the text already contained one, it proves nothing, and the decoded form is used.
    if (!decoded.contains(QChar::ReplacementCharacter) || text.contains(QChar::ReplacementCharacter))
        text = decoded;
    qsizetype start = 0;
    while (start < text.size() && text[start] == u'/')
        ++start;
    text = text.mid(start);
    // The cut follows the decoding, so an encoded ";" or "?" ends the number too. Without it, the
    // 5 in "+49171;ext=5" would be dialled as part of the number.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u';' || text[i] == u'?') {
            text.truncate(i);
            break;
        }
    }
    Link link;
    link.number = kept(text, "+*#", false);
    bool hasDigit = false;
    for (QChar c : link.number)
        hasDigit = hasDigit || c.isDigit();
    // Symbols alone make no number: "tel:*#" leaves with an empty number and the outcome still
    // ignored.
    if (!hasDigit) {
        link.number.clear();
        return link;
    }
    // Only kept characters count, so spaces and hyphens don't use up the limit: 64 pass, 65 are
    // refused. The number is cleared so that a refused link carries none.
    if (link.number.size() > maxLinkNumberLength) {
        link.number.clear();
        link.outcome = Link::Outcome::tooLong;
        return link;
    }
    link.outcome = Link::Outcome::number;
    return link;
}

QString CallNumber::dialString(const QString& number)
{
    return kept(number, "*+", true);
}

QString CallNumber::handoffNumber(const QString& number)
{
    return kept(number, "+*", false);
}

bool CallNumber::isServiceCode(const QString& number)
{
    return number.contains(u'*') || number.contains(u'#');
}

} // namespace rz
