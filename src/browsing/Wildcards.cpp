#include "browsing/Wildcards.h"

#include <algorithm>

namespace Glimmerwick {

namespace {

// A key's bytes start a unit only where the unit's first byte stands, and every run of a
// wildcard between stars starts with such a byte: runs found in a key's bytes are runs of
// whole units, so matching the bytes matches the units.
bool matchOne(std::string_view name, const Wildcards::Part& part)
{
    if (!part.starred)
        return name == part.head;
    if (name.size() < part.head.size() + part.tail.size() || !name.starts_with(part.head) || !name.ends_with(part.tail))
        return false;
    // Between the head and the tail, each run in turn, as early as it is found.
    std::string_view rest = name.substr(part.head.size(), name.size() - part.head.size() - part.tail.size());
    for (const std::string& run : part.runs) {
        const size_t at = rest.find(run);
        if (at == std::string_view::npos)
            return false;
        rest.remove_prefix(at + run.size());
    }
    return true;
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
    for (const QString& wildcard : pattern.split(u';', Qt::SkipEmptyParts)) {
        const std::string key = foldedKey(wildcard);
        Part part;
        const size_t first = key.find('*'), last = key.rfind('*');
        part.starred = first != std::string::npos;
        part.head = key.substr(0, first);
        if (part.starred) {
            part.tail = key.substr(last + 1);
            for (size_t at = first + 1; at < last;) {
                const size_t end = key.find('*', at);
                if (end > at)
                    part.runs.push_back(key.substr(at, end - at));
                at = end + 1;
            }
        }
        m_parts.push_back(std::move(part));
    }
}

bool Wildcards::matchKey(std::string_view key) const
{
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part& part) { return matchOne(key, part); });
}

bool matchesPattern(const QString& name, const QString& pattern)
{
    return Wildcards(pattern).match(name);
}

} // namespace Glimmerwick
