// Console output helpers: UTF-8 on stdout and stderr.
#pragma once

#include <QString>

namespace cli {
void out(const QString &text);
void err(const QString &text); // appends a line break when missing
} // namespace cli
