#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace rz {

// The numbers that outside text turns into: telephone links, the dial string of a SIP call,
// the number handed to the desktop's telephone program. Only ASCII reaches a URI: a decimal
// digit of any script ("٠١٢", "０１２") becomes its ASCII digit, while other characters with a
// numeric value ("½", "²", Roman numerals) are no digits a telephone dials and are dropped.
class CallNumber {
public:
    CallNumber() = delete;

    // A link that names a number has at most this many characters after cleaning; a longer
    // one is refused, never cut to a number nobody meant.
    static constexpr int maxLinkNumberLength = 64;

    struct Link {
        enum class Outcome {
            ignored, // not a telephone link, or no digit in it: nothing happens
            tooLong, // more characters than a number has
            number
        };
        Outcome outcome = Outcome::ignored;
        QString number;
    };

    // A "tel:" or "callto:" link's number: what follows the first ":", percent-decoded,
    // without leading "/", cut before parameters (";" or "?"), keeping the digits (made
    // ASCII), "+", "*" and "#". Read from the text itself, since a link such as
    // "tel://0111-222;x" is no valid URL and QUrl would keep nothing of it.
    static Link fromLink(const QString& link);
    static Link fromLink(const QUrl& url) { return fromLink(url.toString(QUrl::FullyEncoded)); }

    // The Request-URI's user part of a dialled number: digits (made ASCII), "*" and "+"
    // stay, "#" becomes "%23", everything else goes. Empty when nothing dialable is left.
    static QString dialString(const QString& number);

    // The number handed to the desktop's telephone program: digits (made ASCII), "+" and "*".
    static QString handoffNumber(const QString& number);

    // A service code of the router ("*21*…#", "#31#"): dialling it changes settings, so
    // outside input only puts it on the dial pad.
    static bool isServiceCode(const QString& number);

    // The ASCII digit of a decimal digit of any script; nothing for anything else.
    static std::optional<char> asciiDigit(char32_t character);
};

} // namespace rz
