// The flags attribute of a menu element as a set of blank-separated words
// ("hidden", "missing", "lock_delete"): every test of a flag is a test for
// the word, so a value that combines several flags hides and greys as each
// of its words says.
#pragma once

#include <QString>
#include <QStringView>

namespace flagwords {

// Where the value of the first flags attribute begins (just after its
// opening quote) and how long it is; -1 when the tag has none. An attribute
// counts only after white space, so "xflags=" is not one.
struct FlagsValue
{
    int start = -1;
    int length = 0;
};
FlagsValue findFlags(QStringView tag);

bool hasFlag(QStringView tag, QStringView word);

} // namespace flagwords
