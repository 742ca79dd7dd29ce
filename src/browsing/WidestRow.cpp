/*
 * Runs WidestRow over plain names with no indent; an empty list gives 0.
 */
#include "browsing/WidestRow.h"

namespace Glimmerwick {

int widestName(const QFontMetrics& metrics, const QStringList& names)
{
    return WidestRow(metrics).find(int(names.size()), [&](int row) { return names[row]; }, [](int) { return 0; });
}

} // namespace Glimmerwick
