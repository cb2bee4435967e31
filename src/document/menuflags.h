// The flags attribute read as words: a flag is one of the blank-separated
// words of the value, so "hidden" is found in flags="hidden missing" and not
// in flags="unhidden".
#pragma once

#include <QStringView>

namespace menuflags {

// The value of the flags attribute that opens at position at (where
// `flags="` starts), up to the next double quote or the end of the text.
QStringView valueAt(QStringView text, qsizetype at);
// word is one of value's blank-separated words.
bool hasWord(QStringView value, QStringView word);
// The tag's flags attribute names word.
bool tagHasFlag(QStringView tag, QStringView word);

} // namespace menuflags
