// The cleaning scan: finds the dead entries of a menu (shortcuts flagged
// missing or hidden, shortcuts of system or hidden applications, shortcuts
// nobody can name, comments) and deletes the chosen ones from the text.
#pragma once

#include "base/result.h"
#include "document/menudialect.h"

#include <QList>
#include <QString>

class NameResolver;

namespace cleaning {

enum Category { Missing = 0, Hidden = 1, Listed = 2, Unnamed = 3, Comments = 4 };
inline constexpr int kCategoryCount = 5;

// Missing and hidden flags are matrix-only.
bool categoryApplies(int category, MenuDialect dialect);

struct Entry
{
    int category = Missing;
    // 0-based start in the scanned text.
    int position = 0;
    // The start tag (or the comment with what follows it) exactly as written.
    QString text;
    // The name or key shown beside it (CleanName; a listed application's
    // name with its mark, CleanSystemMark or CleanHiddenMark); empty for
    // comments.
    Message detail;
    // Checked right after the scan (missing flags and comments).
    bool checkedByDefault = false;
};

struct ScanInput
{
    QString text;
    MenuDialect dialect = MenuDialect::Matrix;
    QString systemUids;
    QString hiddenText;
    const NameResolver *resolver = nullptr;
    // Which categories to scan (ignored where they do not apply).
    bool categories[kCategoryCount] = {true, true, true, true, true};
};

// Entries of the scanned categories in category order, each category's in
// text order. Only self-closing start tags are listed in categories 0-3:
// removing the start tag of an element with content would orphan the rest
// of it. An unterminated comment is not listed.
QList<Entry> scan(const ScanInput &input);

struct Deleted
{
    QString text;
    // Ranges removed (an element listed twice, or a tag inside a chosen
    // comment, counts once).
    int count = 0;
};

// Deletes the chosen entries of a scan of text, from the end towards the
// start; each entry must still stand at its recorded position, else the
// text changed since the scan and nothing is deleted.
Result<Deleted> deleteEntries(const QString &text, const QList<Entry> &chosen);

// How many were deleted, with the note on repeated entries.
Message deletedMessage(int count);

} // namespace cleaning
