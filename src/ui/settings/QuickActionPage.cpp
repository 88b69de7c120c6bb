/*
 * Turns the quick-action settings into the texts, list rows and picker entries of a settings page.
 * One constant table of kinds feeds the choice lists and the texts looked up by raw value; these
 * parts are static and need no store. The greeting names, the picker and the move targets read the
 * store at call time and give empty or not-found results without one. Setting a store connects its
 * greeting and quick-action signals to a counter, whose change signal tells bindings to read
 * again.
 */
#include "QuickActionPage.h"

#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/greetings/GreetingLibrary.h"
#include "store/records/RawEnum.h"
#include "store/settings/QuickAction.h"
#include "store/settings/StoreSettings.h"

namespace rz {

namespace {

// One kind's German texts, kept as pointers to UTF-16 literals; a QString is made only when a text
// is asked for.
struct KindTexts {
    QuickActionKind kind;
    const char16_t* choice;
    const char16_t* explanation;
    const char16_t* inCall;
};

// The order here is the order of kinds(), kindChoices() and kindRows(), so an index into one fits
// the others. A kind left out would be missing from those lists and get empty texts from the
// lookups.
const KindTexts kindTable[] = {
    {QuickActionKind::record, u"Ansage abspielen, dann Anrufbeantworter",
     u"ReziziRiza nimmt den Anruf an, spielt deine Ansage ab und der Anrufer kann danach eine Nachricht hinterlassen. "
     u"Du findest sie unter „Nachrichten“.",
     u"Dein Gesprächspartner hört die Ansage (dein Mikrofon ist aus) und kann danach eine Nachricht hinterlassen. "
     u"Dann endet das Gespräch."},
    {QuickActionKind::hangUp, u"Ansage abspielen, dann auflegen",
     u"ReziziRiza nimmt den Anruf an, spielt deine Ansage ab und legt danach auf. Gut für „Ich bin gerade im Gespräch, "
     u"bitte rufen Sie später an“.",
     u"Dein Gesprächspartner hört die Ansage, danach endet das Gespräch."},
    {QuickActionKind::ringThrough, u"Ansage abspielen, dann zu mir durchstellen",
     u"ReziziRiza nimmt den Anruf an und spielt deine Ansage ab. Währenddessen klingelt es bei dir weiter – mit "
     u"„Übernehmen“ sprichst du selbst. Beim Anklopfen wird daraus „Anrufbeantworter“.",
     u"Dein Gesprächspartner hört die Ansage (dein Mikrofon ist aus), danach sprecht ihr ganz normal weiter."},
    {QuickActionKind::forward, u"An eine andere Nummer weiterleiten",
     u"Der Anruf wird an die Nummer weitergeleitet, die du unten einträgst. Es wird keine Ansage abgespielt.",
     u"Das Gespräch wird an die Nummer übergeben (Vermitteln). Klappt das nicht, läuft es bei dir weiter und ein "
     u"Hinweis erscheint."},
    {QuickActionKind::reject, u"Ablehnen (Anrufer hört „besetzt“)",
     u"Der Anruf wird abgewiesen. Der Anrufer hört „besetzt“ und keine Ansage.", u"Wirkt im Gespräch wie „Auflegen“."},
};

// Parses the raw value first and then compares kinds; null for a text that is no kind and for a
// kind without a row. The pointer leads into the constant table, so it stays valid and is not
// owned by the caller.
const KindTexts* textsOf(const QString& kind)
{
    std::optional<QuickActionKind> value = fromRawValue<QuickActionKind>(kind);
    for (const KindTexts& texts : kindTable) {
        if (value && texts.kind == *value)
            return &texts;
    }
    return nullptr;
}

QString kindSymbol(QuickActionKind kind)
{
    switch (kind) {
    case QuickActionKind::record: return QStringLiteral("recordingtape");
    case QuickActionKind::hangUp: return QStringLiteral("phone.down.circle");
    case QuickActionKind::ringThrough: return QStringLiteral("phone.arrow.right");
    case QuickActionKind::forward: return QStringLiteral("arrow.turn.up.right");
    case QuickActionKind::reject: return QStringLiteral("xmark.circle");
    }
    // Reached only by a value outside the cases above. With no default label, the compiler can
    // warn when a new kind has no symbol yet.
    return {};
}

} // namespace

QuickActionPage::QuickActionPage(QObject* parent)
    : QObject(parent)
{
}

QObject* QuickActionPage::storeObject() const
{
    return store_.data();
}

void QuickActionPage::setStoreObject(QObject* store)
{
    // An object that is no PhoneStore becomes null here and so clears the store, just as null
    // itself does.
    auto* phoneStore = qobject_cast<PhoneStore*>(store);
    // The same store again keeps its connections and emits nothing.
    if (store_ == phoneStore)
        return;
    // The old store may live on after the swap, and its signals would go on raising the revision
    // if these stayed. For a store already destroyed, disconnect just returns false.
    for (const QMetaObject::Connection& c : std::as_const(storeConnections_))
        disconnect(c);
    storeConnections_.clear();
    store_ = phoneStore;
    if (store_) {
        storeConnections_ = {
            connect(store_->greetingLibrary(), &GreetingLibrary::greetingsChanged, this, &QuickActionPage::bump),
            connect(store_->settings(), &StoreSettings::quickActionsChanged, this, &QuickActionPage::bump),
        };
    }
    emit storeChanged();
    // Another store, or none, changes the greetings and sections without either signal having
    // fired, so the revision is raised by hand.
    bump();
}

// Also the slot of both store signals. The number itself carries no meaning; a binding that reads
// it is evaluated again whenever it changes.
void QuickActionPage::bump()
{
    ++revision_;
    emit revisionChanged();
}

QStringList QuickActionPage::greetingNames() const
{
    QStringList names;
    if (store_) {
        for (const Greeting& g : store_->greetings())
            names.append(g.name);
    }
    return names;
}

// The prompt shifts the greetings by one: greeting 0 is entry 1. choiceIndex() and choiceId() rely
// on this shift, so a second fixed entry would have to be counted in both. Without a store the
// prompt stands alone.
QStringList QuickActionPage::greetingChoices() const
{
    return QStringList{QStringLiteral("Bitte wählen …")} + greetingNames();
}

QVariantList QuickActionPage::kindRows()
{
    QVariantList rows;
    for (const KindTexts& texts : kindTable)
        rows.append(QVariantMap{{QStringLiteral("raw"), rawValue(texts.kind)},
                                {QStringLiteral("title"), QString::fromUtf16(texts.choice)}});
    return rows;
}

QVariantList QuickActionPage::moveTargets(const QString& sectionId) const
{
    QVariantList targets;
    if (!store_)
        return targets;
    const QuickActionSettings& settings = store_->quickActions();
    // An id that does not parse excludes nothing, so every section is then offered as a target.
    std::optional<QUuid> own = JsonFields::parseUuid(sectionId);
    for (const QuickActionSection& section : settings.sections) {
        if (own && section.id == *own)
            continue;
        // A full section stays in the list but is marked as not enabled: with a limit of 20, a
        // section of 19 buttons gives true and one of 20 gives false.
        targets.append(QVariantMap{{QStringLiteral("id"), JsonFields::uuidText(section.id)},
                                   {QStringLiteral("title"), moveTitle(section.name)},
                                   {QStringLiteral("enabled"), section.actions.size() < settings.maxPerSection}});
    }
    return targets;
}

QStringList QuickActionPage::kinds()
{
    QStringList raw;
    for (const KindTexts& texts : kindTable)
        raw.append(rawValue(texts.kind));
    return raw;
}

QStringList QuickActionPage::kindChoices()
{
    QStringList choices;
    for (const KindTexts& texts : kindTable)
        choices.append(QString::fromUtf16(texts.choice));
    return choices;
}

QString QuickActionPage::symbol(const QString& kind)
{
    const KindTexts* texts = textsOf(kind);
    return texts ? kindSymbol(texts->kind) : QString();
}

QString QuickActionPage::explanation(const QString& kind)
{
    const KindTexts* texts = textsOf(kind);
    return texts ? QString::fromUtf16(texts->explanation) : QString();
}

QString QuickActionPage::inCallFooter(const QString& kind)
{
    const KindTexts* texts = textsOf(kind);
    return texts ? QStringLiteral("Im laufenden Gespräch: ") + QString::fromUtf16(texts->inCall) : QString();
}

bool QuickActionPage::needsGreeting(const QString& kind)
{
    // A text that is no kind counts as needing no greeting.
    std::optional<QuickActionKind> value = fromRawValue<QuickActionKind>(kind);
    return value && QuickAction::needsGreeting(*value);
}

QString QuickActionPage::detail(const QString& kind, const QString& forwardNumber, const QString& greetingId) const
{
    std::optional<QuickActionKind> value = fromRawValue<QuickActionKind>(kind);
    if (!value)
        return {};
    switch (*value) {
    case QuickActionKind::reject:
        return QStringLiteral("Ablehnen");
    case QuickActionKind::forward:
        return QStringLiteral("Weiterleiten an ") + forwardNumber;
    // The kinds that play a greeting leave the switch and share the line built below; the other
    // two have returned without looking the greeting up.
    case QuickActionKind::record:
    case QuickActionKind::hangUp:
    case QuickActionKind::ringThrough:
        break;
    }
    // Stays empty without a store or when the store finds no greeting; the line then shows empty
    // quotation marks.
    QString name;
    if (store_) {
        if (std::optional<Greeting> greeting = store_->greeting(JsonFields::parseUuid(greetingId)))
            name = greeting->name;
    }
    return QuickAction::shortTitle(*value, QuickActionContext::ringing) + QStringLiteral(" · Ansage „") + name
           + QStringLiteral("“");
}

// The places keep this fixed order whatever is set: ringing and inCall alone give "Sichtbar: beim
// Klingeln, im Gespräch".
QString QuickActionPage::whereShown(bool ringing, bool waiting, bool inCall)
{
    QStringList where;
    if (ringing)
        where.append(QStringLiteral("beim Klingeln"));
    if (waiting)
        where.append(QStringLiteral("beim Anklopfen"));
    if (inCall)
        where.append(QStringLiteral("im Gespräch"));
    if (where.isEmpty())
        return QStringLiteral("Nirgends sichtbar");
    return QStringLiteral("Sichtbar: ") + where.join(QStringLiteral(", "));
}

QString QuickActionPage::sectionHeader(int index, int count, int maxPerSection)
{
    return QStringLiteral("Abschnitt %1 · %2 von %3 Knöpfen").arg(index + 1).arg(count).arg(maxPerSection);
}

QString QuickActionPage::deleteMessage(const QString& name, int count)
{
    return QStringLiteral("„%1“ und seine %2 Knöpfe werden entfernt.").arg(name).arg(count);
}

QString QuickActionPage::moveTitle(const QString& name)
{
    // A section without a name appears as „Abschnitt“, so the menu entry has no empty quotation
    // marks.
    return QStringLiteral("In „%1“ verschieben").arg(name.isEmpty() ? QStringLiteral("Abschnitt") : name);
}

QString QuickActionPage::limitLabel(int maxPerSection)
{
    return QStringLiteral("Höchstens %1 Knöpfe je Abschnitt").arg(maxPerSection);
}

int QuickActionPage::choiceIndex(const QString& greetingId) const
{
    // An empty id means that no greeting is chosen and selects the prompt, even while there is no
    // store.
    if (greetingId.isEmpty())
        return 0;
    std::optional<QUuid> id = JsonFields::parseUuid(greetingId);
    // -1 instead of 0 keeps an id that cannot be found apart from no choice at all.
    if (!store_ || !id)
        return -1;
    const QList<Greeting>& greetings = store_->greetings();
    for (qsizetype i = 0; i < greetings.size(); ++i) {
        // The first match wins, and the prompt is added on top: the greeting at place 2 is entry
        // 3.
        if (greetings.at(i).id == *id)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

// The way back from choiceIndex(). With three greetings, 1 to 3 give ids, while -1, 0 and 4 give
// an empty text; the upper bound is inclusive because entry n reads greeting n - 1.
QString QuickActionPage::choiceId(int index) const
{
    if (!store_ || index < 1 || index > store_->greetings().size())
        return {};
    return JsonFields::uuidText(store_->greetings().at(index - 1).id);
}

} // namespace rz
