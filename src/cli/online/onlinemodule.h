// The interface between quillon-cli and its online module: "sync" and
// "update check" need QtNetwork, which the other commands start without;
// "release" needs libsodium and lives beside them.
#pragma once

namespace cli {
class CommandLine;
}

// Runs one online command on its parsed command line; returns the exit code.
using OnlineCommandFunction = int (*)(const cli::CommandLine &line);

inline constexpr char kOnlineModule[] = "quillon-online";
inline constexpr char kSyncSymbol[] = "quillonRunSync";
inline constexpr char kUpdateSymbol[] = "quillonRunUpdate";
inline constexpr char kReleaseKeygenSymbol[] = "quillonRunReleaseKeygen";
inline constexpr char kReleaseSignSymbol[] = "quillonRunReleaseSign";

// The module's entry points, also linked straight into the test runner.
extern "C" int quillonRunSync(const cli::CommandLine &line);
extern "C" int quillonRunUpdate(const cli::CommandLine &line);
// "release keygen" and "release sign": a maintainer's key pair and a signed
// release (libsodium, no network), beside the update check that reads them.
extern "C" int quillonRunReleaseKeygen(const cli::CommandLine &line);
extern "C" int quillonRunReleaseSign(const cli::CommandLine &line);
