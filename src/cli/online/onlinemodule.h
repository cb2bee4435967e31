// The interface between quillon-cli and its online module: "sync" and
// "update check" need QtNetwork, which the other commands start without.
#pragma once

#include <QStringList>

// Runs one online command with its arguments; returns the exit code.
using OnlineCommandFunction = int (*)(const QStringList &args);

inline constexpr char kOnlineModule[] = "quillon-online";
inline constexpr char kSyncSymbol[] = "quillonRunSync";
inline constexpr char kUpdateSymbol[] = "quillonRunUpdate";

// The module's entry points, also linked straight into the test runner.
extern "C" int quillonRunSync(const QStringList &args);
extern "C" int quillonRunUpdate(const QStringList &args);
