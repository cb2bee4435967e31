// The order of program versions ("1.23b"): the dot-separated numbers first,
// compared as numbers (a missing one counts as 0), then the letter suffix,
// where no suffix comes before "a", "a" before "b" and so on.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace versionorder {

// Negative, 0 or positive as a is older than, equal to or newer than b;
// nullopt when either is not a version (digits and dots, then letters).
std::optional<int> compare(QStringView a, QStringView b);
// True only when candidate is a version newer than current.
bool isNewer(QStringView candidate, QStringView current);

} // namespace versionorder
