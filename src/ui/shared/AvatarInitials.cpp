/*
 * Cuts a name into pieces in one pass, then builds the initials from the first grapheme of the
 * leading two, with "#" as the fallback.
 */
#include "AvatarInitials.h"

#include <QTextBoundaryFinder>

namespace rz {

namespace {

// The first user-perceived character, so that a letter with a combining mark stays whole.
QString firstGrapheme(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text.left(1);
}

bool startsWithLetter(const QString& text)
{
    if (text.isEmpty())
        return false;
    // QString holds UTF-16, so a letter beyond U+FFFF takes two units; they are joined first
    // because a lone surrogate is no letter.
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : char32_t(text.at(0).unicode());
    return QChar::isLetter(first);
}

} // namespace

QString AvatarInitials::initials(const QString& name)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : name) {
        if (c.isSpace() || c == u',') {
            // "Berg, Anna" has two separators in a row; this check keeps the empty piece between
            // them from using up one of the two places.
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    QString letters;
    // The cut to two comes before the letter test: "Anna 2 Berg" gives "A", since "2" holds the
    // second place.
    for (const QString& word : pieces.mid(0, 2)) {
        const QString first = firstGrapheme(word);
        if (startsWithLetter(first))
            letters += first;
    }
    return letters.isEmpty() ? QStringLiteral("#") : letters.toUpper();
}

} // namespace rz
