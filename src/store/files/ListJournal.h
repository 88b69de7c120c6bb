#pragma once

#include "store/files/JsonFields.h"
#include "store/files/JsonRecordReader.h"
#include "store/files/JsonWriter.h"
#include "store/models/RecordList.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <optional>

namespace rz {

// The lines a data file's journal holds: the changes of its record list, one per line.
//   "P <place> [<record>]"  the record put at its place (or in place of the row of its id)
//   "R <id>"                the rows of this id removed
//   "A [<records>…]"        every row at once
// Each applies the same way twice, so a line whose change the file already holds does no
// harm.
class ListJournal {
public:
    template <typename T>
    static QByteArray lines(const QList<typename RecordList<T>::Change>& changes)
    {
        using Kind = typename RecordList<T>::Change::Kind;
        QByteArray out;
        for (const auto& change : changes) {
            switch (change.kind) {
            case Kind::put:
                out += "P " + QByteArray::number(change.at) + ' ' + JsonWriter::array(change.rows);
                break;
            case Kind::remove:
                out += "R " + JsonFields::uuidText(change.id).toLatin1();
                break;
            case Kind::all:
                out += "A " + JsonWriter::array(change.rows);
                break;
            }
            out += '\n';
        }
        return out;
    }

    // Applies one line to the rows; false when the line does not read.
    template <typename T>
    static bool apply(QList<T>& rows, const QByteArray& line)
    {
        if (line.size() < 2 || line.at(1) != ' ')
            return false;
        const QByteArray rest = line.mid(2);
        switch (line.at(0)) {
        case 'P': {
            qsizetype space = rest.indexOf(' ');
            bool number = false;
            qsizetype at = space > 0 ? rest.left(space).toLongLong(&number) : 0;
            if (!number || at < 0)
                return false;
            std::optional<QList<T>> one = JsonRecordReader::readArray<T>(QByteArrayView(rest).sliced(space + 1));
            if (!one || one->size() != 1)
                return false;
            const T& row = one->first();
            auto same = std::find_if(rows.begin(), rows.end(), [&](const T& r) { return r.id == row.id; });
            if (same != rows.end())
                *same = row;
            else
                rows.insert(std::min(at, rows.size()), row);
            return true;
        }
        case 'R': {
            std::optional<QUuid> id = JsonFields::parseUuid(QString::fromLatin1(rest));
            if (!id)
                return false;
            rows.removeIf([&](const T& r) { return r.id == *id; });
            return true;
        }
        case 'A': {
            std::optional<QList<T>> all = JsonRecordReader::readArray<T>(rest);
            if (!all)
                return false;
            rows = std::move(*all);
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace rz
