#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

namespace Glimmerwick {

// A name's key for sorting and matching: the name case-folded, each UTF-16 unit written on
// its own as UTF-8 writes a character. Keys compare byte by byte (strcmp) in the order the
// folded names' units do, and a wildcard's key matches a name's key exactly where the
// folded wildcard matches the folded name.
void appendFoldedKey(std::string& key, QStringView folded);
std::string foldedKey(const QString& name);

// The wildcards of a pattern such as "*.bmp*;*.gif*", keyed once so that a long folder is
// matched quickly: one of the semicolon-separated wildcards, '*' standing for any run of
// characters, letters compared regardless of case.
class Wildcards {
public:
    explicit Wildcards(const QString& pattern);

    bool match(const QString& name) const { return matchKey(foldedKey(name)); }
    // Whether a name's key (see foldedKey) matches.
    bool matchKey(std::string_view key) const;

    // One wildcard, keyed: the run before its first '*', the runs between stars, and the run
    // after its last '*'; without a star, the head is the whole name.
    struct Part {
        bool starred = false;
        std::string head;
        std::vector<std::string> runs;
        std::string tail;
    };

private:
    std::vector<Part> m_parts;
};

// Whether a file name matches a pattern (see Wildcards).
bool matchesPattern(const QString& name, const QString& pattern);

} // namespace Glimmerwick
