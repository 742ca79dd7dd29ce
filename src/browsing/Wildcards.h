#pragma once

#include <QString>
#include <QStringList>

namespace Glimmerwick {

// The wildcards of a pattern such as "*.bmp*;*.gif*", case-folded once so that a long folder
// is matched quickly: one of the semicolon-separated wildcards, '*' standing for any run of
// characters, letters compared regardless of case.
class Wildcards {
public:
    explicit Wildcards(const QString& pattern);

    bool match(const QString& name) const { return matchFolded(name.toCaseFolded()); }
    bool matchFolded(const QString& folded) const;

private:
    QStringList m_parts;
};

// Whether a file name matches a pattern (see Wildcards).
bool matchesPattern(const QString& name, const QString& pattern);

} // namespace Glimmerwick
