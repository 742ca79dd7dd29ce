#pragma once

#include <QStringList>

class QAbstractItemModel;

namespace Glimmerwick::Testing {

// The values of one role down a list model's rows.
QStringList column(const QAbstractItemModel* model, int role);

} // namespace Glimmerwick::Testing
