/*
 * Serves the fixed list of phone sections as a list model, a row being a section's position in
 * allCases<PhoneSection>(). Titles, symbols and groups come from static functions, and badges are
 * read from the store at each request. The store's three count signals all lead to
 * badgesChanged(), which tells the views to read the badges again. The lookups by raw value use
 * the same order, so their rows fit those of data().
 */
#include "SidebarSections.h"

#include "store/PhoneStore.h"
#include "store/records/RawEnum.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

SidebarSections::SidebarSections(QObject* parent)
    : QAbstractListModel(parent)
{
    setStore(SharedObjects::get().store);
}

void SidebarSections::setStore(PhoneStore* store)
{
    // Also ends the constructor's call when there is no shared store, as store_ starts out null.
    if (store == store_)
        return;
    // Without this the previous store would go on triggering badge updates, and setting it again
    // later would connect it twice.
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    store_ = store;
    if (store) {
        connections_ = {
            connect(store->history(), &CallHistory::unseenMissedCountChanged, this, &SidebarSections::badgesChanged),
            connect(store->mailbox(), &VoiceMailbox::newMessageCountChanged, this, &SidebarSections::badgesChanged),
            connect(store, &PhoneStore::boxNewMessageCountChanged, this, &SidebarSections::badgesChanged),
        };
    }
    // Needed after a change to null too: the badges then have to fall back to 0.
    badgesChanged();
}

int SidebarSections::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : int(allCases<PhoneSection>().size());
}

QVariant SidebarSections::data(const QModelIndex& index, int role) const
{
    const QList<PhoneSection> sections = allCases<PhoneSection>();
    if (!index.isValid() || index.row() < 0 || index.row() >= sections.size())
        return {};
    const PhoneSection section = sections[index.row()];
    switch (role) {
    case SectionRole:
        return rawValue(section);
    case Qt::DisplayRole:
    case TitleRole:
        return title(section);
    case SymbolRole:
        return sectionSymbol(section);
    case GroupRole:
        return group(section);
    case BadgeRole:
        // store_ is a QPointer and turns null when the store is destroyed; the badge is then 0 and
        // the other roles still answer.
        return store_ ? badge(section, *store_) : 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarSections::roleNames() const
{
    // Replaces the base class's role names, so QML delegates know only these five; Qt::DisplayRole
    // still answers in data() for callers in C++.
    return {{SectionRole, "section"}, {TitleRole, "title"}, {SymbolRole, "symbol"}, {GroupRole, "group"}, {BadgeRole, "badge"}};
}

int SidebarSections::badge(PhoneSection section, const PhoneStore& store)
{
    switch (section) {
    case PhoneSection::history:
        return store.unseenMissedCount();
    case PhoneSection::messages:
        // Two new messages recorded here and three on the router show as 5.
        return store.newMessageCount() + store.boxNewMessageCount();
    default:
        return 0;
    }
}

QString SidebarSections::title(PhoneSection section)
{
    // There is no default branch, so a compiler that checks switches over enums can report a
    // section added without a title. The return below covers a value outside the enum.
    switch (section) {
    case PhoneSection::overview:
        return QStringLiteral("Übersicht");
    case PhoneSection::favorites:
        return QStringLiteral("Favoriten");
    case PhoneSection::contacts:
        return QStringLiteral("Kontakte");
    case PhoneSection::history:
        return QStringLiteral("Anrufliste");
    case PhoneSection::messages:
        return QStringLiteral("Nachrichten");
    case PhoneSection::dial:
        return QStringLiteral("Wählen");
    case PhoneSection::settings:
        return QStringLiteral("Einstellungen");
    }
    return {};
}

QString SidebarSections::sectionSymbol(PhoneSection section)
{
    switch (section) {
    case PhoneSection::overview:
        return QStringLiteral("house.fill");
    case PhoneSection::favorites:
        return QStringLiteral("star.fill");
    case PhoneSection::contacts:
        return QStringLiteral("person.2.fill");
    case PhoneSection::history:
        return QStringLiteral("clock.arrow.circlepath");
    case PhoneSection::messages:
        return QStringLiteral("recordingtape");
    case PhoneSection::dial:
        return QStringLiteral("circle.grid.3x3.fill");
    case PhoneSection::settings:
        return QStringLiteral("gearshape.fill");
    }
    return {};
}

QString SidebarSections::group(PhoneSection section)
{
    // Everything except the settings lands in "Telefon", including a section added later.
    return section == PhoneSection::settings ? QStringLiteral("App") : QStringLiteral("Telefon");
}

QString SidebarSections::titleOf(const QString& section) const
{
    // An unknown raw value gives an empty optional, which becomes the empty title.
    const std::optional<PhoneSection> value = fromRawValue<PhoneSection>(section);
    return value ? title(*value) : QString();
}

int SidebarSections::rowOf(const QString& section) const
{
    const std::optional<PhoneSection> value = fromRawValue<PhoneSection>(section);
    return value ? int(allCases<PhoneSection>().indexOf(*value)) : -1;
}

QString SidebarSections::sectionAt(int row) const
{
    const QList<PhoneSection> sections = allCases<PhoneSection>();
    // Checks the range first, so a row of -1, as rowOf() returns for an unknown section, gives an
    // empty text.
    return row >= 0 && row < sections.size() ? rawValue(sections[row]) : QString();
}

void SidebarSections::badgesChanged()
{
    const int rows = rowCount();
    // Without rows there would be no valid last index to report. Naming BadgeRole alone lets views
    // keep the titles and symbols they have.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1), {BadgeRole});
}

} // namespace rz
