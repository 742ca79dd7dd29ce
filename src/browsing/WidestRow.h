#pragma once

#include "files/FileNames.h"

#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace Glimmerwick {

// The row whose shown text, with its indent, runs furthest. Measuring every text of a long
// list exactly costs more than listing it, so the widths are first estimated from cached
// letter widths, and only the few widest estimates are measured.
class WidestRow {
public:
    explicit WidestRow(const QFontMetrics& metrics) : m_metrics(metrics) {}

    template <class Text, class Indent>
    int find(int rows, Text text, Indent indent)
    {
        std::vector<std::pair<int, int>> estimates; // estimated width, row
        estimates.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            estimates.emplace_back(indent(row) + estimate(text(row)), row);
        const size_t measured = std::min<size_t>(estimates.size(), 16);
        std::partial_sort(estimates.begin(), estimates.begin() + qsizetype(measured), estimates.end(),
                          std::greater<>());
        int widest = 0, best = -1;
        for (size_t i = 0; i < measured; ++i) {
            const int row = estimates[i].second;
            const int width = indent(row) + m_metrics.horizontalAdvance(displayFileName(text(row)));
            if (width > best)
                best = width, widest = row;
        }
        return widest;
    }

private:
    int estimate(const QString& text)
    {
        int width = 0;
        for (const QChar c : text) {
            auto found = m_letters.constFind(c.unicode());
            if (found == m_letters.cend())
                found = m_letters.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            width += *found;
        }
        return width;
    }

    QFontMetrics m_metrics;
    QHash<char16_t, int> m_letters;
};

// The widest of a list of names, none indented.
int widestName(const QFontMetrics& metrics, const QStringList& names);

} // namespace Glimmerwick
