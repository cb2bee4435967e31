// The core answers in the built-in Russian; a window shows those answers in
// the interface language through the pack's own texts that translate them.
#pragma once

#include "options/languagepack.h"

#include <QString>
#include <initializer_list>

namespace builtintexts {

// A text of the core and the pack key of its translation; the text may hold
// one "%1", a part the answer carries (a name, a number) that the
// translation's "%1" takes over.
struct Known
{
    QString builtIn;
    const char *key;
};

// text in the pack's language when it is one of known; unchanged without a
// chosen pack (the built-in text is the core's own) or when unknown.
QString shown(const LanguagePack &pack, const QString &text, std::initializer_list<Known> known);

} // namespace builtintexts
