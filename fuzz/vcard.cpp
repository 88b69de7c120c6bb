// Any bytes are read as an address book without a crash; every card read can be written
// back, and names a contact carries never add properties to the card they are written into.
#include "platform/desktop/VCard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<rz::VCard> cards = rz::VCard::parseAll(bytes, QStringLiteral("fuzz.vcf"));
    for (const rz::VCard& card : cards) {
        (void)card.formattedName();
        (void)card.organization();
        (void)card.note();
        (void)card.phones();
        (void)card.emails();
        (void)card.photo();
        if (rz::VCard::parseAll(card.serialized(), QStringLiteral("fuzz.vcf")).size() != 1)
            std::abort();
    }

    // The input's halves as a contact's names, written into a new card.
    const QString text = QString::fromUtf8(bytes);
    const QString given = text.left(text.size() / 2);
    const QString family = text.mid(text.size() / 2);
    rz::VCard card = rz::VCard::create(QStringLiteral("0F0E0D0C-0B0A-0908-0706-050403020100"), given, family,
                                       QString(), rz::VCard::PhoneKind::mobile, QString());
    const QList<rz::VCard> back = rz::VCard::parseAll(card.serialized(), QStringLiteral("fuzz.vcf"));
    if (back.size() != 1 || back.front().properties().size() != card.properties().size())
        std::abort();
    return 0;
}
