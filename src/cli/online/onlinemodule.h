// The interface between quillon-cli and its online module: "sync" and
// "update check" need QtNetwork, which the other commands start without;
// "release" needs libsodium and lives beside them.
#pragma once

#include <QStringList>

// Runs one online command with its arguments; returns the exit code.
using OnlineCommandFunction = int (*)(const QStringList &args);

inline constexpr char kOnlineModule[] = "quillon-online";
inline constexpr char kSyncSymbol[] = "quillonRunSync";
inline constexpr char kUpdateSymbol[] = "quillonRunUpdate";
inline constexpr char kReleaseSymbol[] = "quillonRunRelease";

// The module's entry points, also linked straight into the test runner.
extern "C" int quillonRunSync(const QStringList &args);
extern "C" int quillonRunUpdate(const QStringList &args);
// "release keygen" and "release sign": a maintainer's key pair and a signed
// release (libsodium, no network), beside the update check that reads them.
extern "C" int quillonRunRelease(const QStringList &args);
