/*
 * Joins two source models into one flat list, voice rows first and router rows after them. No row
 * content is kept here: a Source holds only its model, a row count and a role map, and data()
 * reads through to the model on demand. attach() fills these and connects the model's signals,
 * which inserted(), removed(), changed() and resetAll() then repeat with shifted row numbers.
 * rowCount() and offset() work from the stored counts, so while a source's rows are shown its
 * count may change only between the matching begin and end calls.
 */
#include "ui/messages/MessageRows.h"

#include <QUrl>

#include <array>

namespace rz {

namespace {

struct RoleInfo {
    int role;
    const char* name;
    QVariant empty;  // what a row of a list without the role reads
};

// The one list of roles behind roleNames(), the name matching in attach() and the defaults in
// data(). A new role needs an entry here as well as in the enum, and the array size has to grow
// with it.
const std::array<RoleInfo, 10>& roleTable()
{
    static const std::array<RoleInfo, 10> table{{
        {MessageRows::sectionRole, "section", QString()},
        {MessageRows::idRole, "id", QString()},
        {MessageRows::numberRole, "number", QString()},
        {MessageRows::titleRole, "title", QString()},
        {MessageRows::isNewRole, "isNew", false},
        {MessageRows::loadingRole, "loading", false},
        {MessageRows::transcribingRole, "transcribing", false},
        {MessageRows::transcriptRole, "transcript", QString()},
        {MessageRows::hasTranscriptRole, "hasTranscript", false},
        {MessageRows::fileUrlRole, "fileUrl", QUrl()},
    }};
    return table;
}

} // namespace

MessageRows::MessageRows(QObject* parent)
    : QAbstractListModel(parent)
{
}

QHash<int, QByteArray> MessageRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (const RoleInfo& info : roleTable())
        names.insert(info.role, info.name);
    return names;
}

void MessageRows::setVoiceMessages(QAbstractItemModel* model)
{
    if (voice_.model == model)
        return;
    // The reset encloses attach() because count and role map are replaced together, and no view
    // may read rows between the two.
    beginResetModel();
    attach(voice_, model);
    endResetModel();
    emit voiceMessagesChanged();
    emit countsChanged();
}

void MessageRows::setBoxMessages(QAbstractItemModel* model)
{
    if (box_.model == model)
        return;
    beginResetModel();
    attach(box_, model);
    endResetModel();
    emit boxMessagesChanged();
    emit countsChanged();
}

void MessageRows::setShowBox(bool on)
{
    if (showBox_ == on)
        return;
    // Router rows follow the voice rows: with 3 voice and 2 router messages the range is 3 to 4,
    // whether they come or go.
    const int first = voice_.count;
    const int last = first + box_.count - 1;
    // An empty router list would give a last row before the first, which is no valid range, so
    // then only the flag changes.
    if (box_.count > 0) {
        if (on)
            beginInsertRows({}, first, last);
        else
            beginRemoveRows({}, first, last);
    }
    // rowCount() depends on this flag, so it flips after begin has seen the old count and before
    // end announces the new one.
    showBox_ = on;
    if (box_.count > 0) {
        if (on)
            endInsertRows();
        else
            endRemoveRows();
    }
    emit showBoxChanged();
    emit countsChanged();
}

void MessageRows::attach(Source& source, QAbstractItemModel* model)
{
    // The old model's signals must be cut first: their handlers know only the Source, and would go
    // on altering the count of the new model.
    for (const QMetaObject::Connection& c : source.connections)
        disconnect(c);
    source.connections.clear();
    source.roles.clear();
    source.model = model;
    source.count = model ? model->rowCount() : 0;
    if (!model)
        return;

    const QHash<int, QByteArray> names = model->roleNames();
    for (const RoleInfo& info : roleTable()) {
        // Roles are matched by name since each list numbers its own. A name the list lacks gets no
        // entry, and data() then answers with the table's empty value.
        if (int role = names.key(info.name, -1); role != -1)
            source.roles.insert(info.role, role);
    }
    Source* s = &source;
    source.connections = {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this, s](const QModelIndex& parent, int first, int last) {
                    // A valid parent means rows below another row, which this flat list does not
                    // show or count.
                    if (!parent.isValid())
                        inserted(*s, first, last);
                }),
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this, s](const QModelIndex& parent, int first, int last) {
                    if (!parent.isValid())
                        removed(*s, first, last);
                }),
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, s](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    if (topLeft.isValid() && !topLeft.parent().isValid())
                        changed(*s, topLeft.row(), bottomRight.row(), roles);
                }),
        connect(model, &QAbstractItemModel::modelReset, this, &MessageRows::resetAll),
        connect(model, &QAbstractItemModel::layoutChanged, this, &MessageRows::resetAll),
        connect(model, &QAbstractItemModel::rowsMoved, this, &MessageRows::resetAll),
        connect(model, &QObject::destroyed, this,
                [this, s] {
                    // The dying model's rows leave inside a reset; attaching null also drops its
                    // connections and sets the count to 0.
                    beginResetModel();
                    attach(*s, nullptr);
                    endResetModel();
                    emit countsChanged();
                }),
    };
}

void MessageRows::inserted(Source& source, int first, int last)
{
    // Both ends are inclusive: first 2 and last 4 make 3 rows.
    const int n = last - first + 1;
    // Hidden router rows are still counted, so that setShowBox() knows how many to insert later.
    if (!shown(source)) {
        source.count += n;
        emit countsChanged();
        return;
    }
    // With 3 voice rows, router rows 0 to 1 are announced as 3 to 4.
    beginInsertRows({}, offset(source) + first, offset(source) + last);
    source.count += n;
    endInsertRows();
    emit countsChanged();
}

void MessageRows::removed(Source& source, int first, int last)
{
    const int n = last - first + 1;
    if (!shown(source)) {
        source.count -= n;
        emit countsChanged();
        return;
    }
    beginRemoveRows({}, offset(source) + first, offset(source) + last);
    source.count -= n;
    endRemoveRows();
    emit countsChanged();
}

void MessageRows::changed(Source& source, int first, int last, const QList<int>& roles)
{
    if (!shown(source))
        return;
    // The source reports its own role numbers; they are looked up backwards in the map, and those
    // without a counterpart are dropped.
    QList<int> ours;
    for (int role : roles) {
        if (int mine = source.roles.key(role, -1); mine != -1)
            ours.append(mine);
    }
    // An empty list means "all roles" in dataChanged. Passing one on when the source named only
    // roles unknown here would refresh everything for nothing.
    if (!roles.isEmpty() && ours.isEmpty())
        return;
    emit dataChanged(index(offset(source) + first), index(offset(source) + last), ours);
}

void MessageRows::resetAll()
{
    beginResetModel();
    voice_.count = voice_.model ? voice_.model->rowCount() : 0;
    box_.count = box_.model ? box_.model->rowCount() : 0;
    endResetModel();
    emit countsChanged();
}

int MessageRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : voice_.count + boxCount();
}

QVariant MessageRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const bool inBox = index.row() >= voice_.count;
    // Answered before the source is asked, so a list's own role called "section" has no effect.
    if (role == sectionRole)
        return inBox ? QStringLiteral("box") : QStringLiteral("voice");
    const Source& source = inBox ? box_ : voice_;
    const auto info = std::find_if(roleTable().begin(), roleTable().end(), [role](const RoleInfo& r) { return r.role == role; });
    if (info == roleTable().end())
        return {};
    const auto sourceRole = source.roles.constFind(role);
    if (!source.model || sourceRole == source.roles.constEnd())
        return info->empty;
    // With 3 voice rows, row 4 of this list is row 1 of the router's.
    return source.model->index(index.row() - offset(source), 0).data(*sourceRole);
}

} // namespace rz
