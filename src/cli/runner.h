// quillon-cli's command line as one function: main() calls it with the
// program's arguments, the tests with theirs.
#pragma once

#include "cli/online/onlinemodule.h"

#include <QStringList>

namespace cli {

// Where "sync", "update" and "release" run: null entries are loaded from the online
// module (the program); the test runner, which links them, passes its own.
struct OnlineCommands
{
    OnlineCommandFunction sync = nullptr;
    OnlineCommandFunction update = nullptr;
    OnlineCommandFunction release = nullptr;
};

// Runs the command args names (args without the program's name) and
// returns the process exit code; --help and unknown commands included.
int run(QStringList args, const OnlineCommands &online = {});

} // namespace cli
