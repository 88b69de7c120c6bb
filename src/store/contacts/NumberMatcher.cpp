/*
 * Reduces phone numbers to one digit string, so that different spellings of a number compare
 * equal. Both entry points fill a stack buffer and view it in national form; one copies the result
 * into a string, the other compares it directly.
 */
#include "store/contacts/NumberMatcher.h"

#include "store/records/Blanks.h"

#include <QVarLengthArray>

namespace rz {

namespace {

using Digits = QVarLengthArray<char16_t, 48>;

// Steps 1 to 3: trim blanks, keep the ASCII digits, "00" for a leading "+".
void collectDigits(const QString& number, Digits& digits)
{
    QStringView trimmed = Blanks::trimmed(number);
    if (trimmed.startsWith(u'+')) {
        digits.append(u'0');
        digits.append(u'0');
    }
    for (QChar c : trimmed) {
        if (c >= u'0' && c <= u'9')
            digits.append(c.unicode());
    }
}

// Step 4: a leading "0049" stands for the national "0".
QStringView withNationalZero(Digits& digits)
{
    QStringView view(digits.data(), digits.size());
    if (view.startsWith(u"0049")) {
        // The 9 is overwritten and becomes the leading zero: 0049301234 turns into 0301234. The
        // view points into the buffer, which must outlive it.
        digits[3] = u'0';
        return view.mid(3);
    }
    return view;
}

} // namespace

QString NumberMatcher::normalized(const QString& number)
{
    Digits digits;
    collectDigits(number, digits);
    return withNationalZero(digits).toString();
}

NumberMatcher::NumberMatcher(const QString& number)
    : wanted_(normalized(number))
{
}

bool NumberMatcher::matches(const QString& number) const
{
    Digits digits;
    collectDigits(number, digits);
    return withNationalZero(digits) == QStringView(wanted_);
}

} // namespace rz
