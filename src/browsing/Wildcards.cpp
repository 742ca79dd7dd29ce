#include "browsing/Wildcards.h"

#include <algorithm>

namespace Glimmerwick {

namespace {

// '*' matches any run; after a mismatch the last '*' takes one more byte. A key's bytes
// start a unit only where the unit's first byte stands, so a run of bytes matched is a run
// of whole units.
bool matchOne(std::string_view name, std::string_view wildcard)
{
    size_t n = 0, w = 0, resume = 0;
    size_t star = std::string_view::npos;
    while (n < name.size()) {
        if (w < wildcard.size() && wildcard[w] == '*') {
            star = w++;
            resume = n;
        } else if (w < wildcard.size() && wildcard[w] == name[n]) {
            ++w, ++n;
        } else if (star != std::string_view::npos) {
            w = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (w < wildcard.size() && wildcard[w] == '*')
        ++w;
    return w == wildcard.size();
}

} // namespace

void appendFoldedKey(std::string& key, QStringView folded)
{
    for (const QChar c : folded) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            key += char(unit);
        } else if (unit < 0x800) {
            key += char(0xC0 | (unit >> 6));
            key += char(0x80 | (unit & 0x3F));
        } else {
            key += char(0xE0 | (unit >> 12));
            key += char(0x80 | ((unit >> 6) & 0x3F));
            key += char(0x80 | (unit & 0x3F));
        }
    }
}

std::string foldedKey(const QString& name)
{
    std::string key;
    appendFoldedKey(key, name.toCaseFolded());
    return key;
}

Wildcards::Wildcards(const QString& pattern)
{
    for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts))
        m_parts.push_back(foldedKey(part));
}

bool Wildcards::matchKey(std::string_view key) const
{
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const std::string& part) { return matchOne(key, part); });
}

bool matchesPattern(const QString& name, const QString& pattern)
{
    return Wildcards(pattern).match(name);
}

} // namespace Glimmerwick
