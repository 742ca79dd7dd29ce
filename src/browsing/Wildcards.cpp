/*
 * Folds and splits a pattern once, then tries its parts on a folded name until one matches. An
 * empty pattern has no parts and matches nothing.
 */
#include "browsing/Wildcards.h"

#include <algorithm>

namespace Glimmerwick {

namespace {

// '*' matches any run; after a mismatch the last '*' takes one more character.
bool matchOne(const QString& name, const QString& wildcard)
{
    // For "aab" and "*ab", the second 'a' fails against 'b'; resume goes to 1, w back to just
    // after the star, and "ab" then fits.
    qsizetype n = 0, w = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (w < wildcard.size() && wildcard[w] == u'*') {
            star = w++;
            resume = n;
        } else if (w < wildcard.size() && wildcard[w] == name[n]) {
            ++w, ++n;
        } else if (star >= 0) {
            w = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing at all, so "a.bmp*" takes "a.bmp".
    while (w < wildcard.size() && wildcard[w] == u'*')
        ++w;
    return w == wildcard.size();
}

} // namespace

Wildcards::Wildcards(const QString& pattern)
{
    for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts))
        m_parts.append(part.toCaseFolded());
}

bool Wildcards::matchFolded(const QString& folded) const
{
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const QString& part) { return matchOne(folded, part); });
}

bool matchesPattern(const QString& name, const QString& pattern)
{
    return Wildcards(pattern).match(name);
}

} // namespace Glimmerwick
