// quillon-cli's command line as one function: main() calls it with the
// program's arguments, the tests with theirs.
#pragma once

#include "cli/commands.h"
#include "cli/online/onlinemodule.h"

#include <QStringList>

namespace cli {

// Where "sync", "update" and "release" run: null entries are loaded from the online
// module (the program); the test runner, which links them, passes its own.
struct OnlineCommands
{
    OnlineCommandFunction sync = nullptr;
    OnlineCommandFunction update = nullptr;
    OnlineCommandFunction releaseKeygen = nullptr;
    OnlineCommandFunction releaseSign = nullptr;
};

// Every command of the program, as run() dispatches on them.
QList<Command> commandTable(const OnlineCommands &online = {});

// Runs the command args names (args without the program's name) and
// returns the process exit code; --help, --version, --lang FILE.lng
// (before the command) and unknown commands included.
int run(QStringList args, const OnlineCommands &online = {});

} // namespace cli
