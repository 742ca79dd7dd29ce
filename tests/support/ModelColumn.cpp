/*
 * Reads column 0 of the top-level rows as strings, with an empty string where the role has no
 * value.
 */
#include "support/ModelColumn.h"

#include <QAbstractItemModel>

namespace Glimmerwick::Testing {

QStringList column(const QAbstractItemModel* model, int role)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, 0).data(role).toString());
    return values;
}

} // namespace Glimmerwick::Testing
