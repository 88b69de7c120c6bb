#include "store/records/SearchFold.h"

namespace rz {

QString SearchFold::folded(QStringView text)
{
    QString result = text.toString().toCaseFolded();
    // Simple case folding keeps "ß" (and folds "ẞ" to it); full folding writes "ss".
    if (result.contains(u'\u00DF'))
        result.replace(QChar(u'\u00DF'), QLatin1String("ss"));
    return result;
}

} // namespace rz
