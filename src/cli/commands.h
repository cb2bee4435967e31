// The commands of quillon-cli: each declares its command line once (the
// parser, the help and the tests read the declaration) and runs on the
// parsed line, returning the process exit code: 0 success, 1 a result the
// user should look at (a missing or damaged file, a step that failed), 2
// a wrong argument or a refused value.
#pragma once

#include "cli/commandline.h"

#include <functional>

namespace cli {

struct Command
{
    QString path; // the command's words: "ls", "mif pack"
    std::function<CommandLine()> declare;
    std::function<int(const CommandLine &)> run;
    // Of a command of two words, where its second word stands among the
    // arguments: first ("mif pack FILE"), or after the file ("hidden FILE add").
    int actionAt = 0;
};

// Each file's commands, added to the list the runner dispatches on.
void addLsCommands(QList<Command> &to);
void addHiddenCommands(QList<Command> &to);
void addMifCommands(QList<Command> &to);
void addDrawingCommands(QList<Command> &to); // svgb, nvg
void addSettingsCommands(QList<Command> &to);
void addLangCommands(QList<Command> &to);
void addSaveCommands(QList<Command> &to);
void addDtdCommands(QList<Command> &to);
void addNewItemCommands(QList<Command> &to);
void addChangeCommands(QList<Command> &to);
void addNamesCommands(QList<Command> &to);
void addPropsCommands(QList<Command> &to);    // props, icon
void addDocumentCommands(QList<Command> &to); // new, convert, info, clean, dtd remove-lang/add-file
// sync, update check, release keygen/sign: declared here, run by the online module.
CommandLine syncLine();
CommandLine updateCheckLine();
CommandLine releaseKeygenLine();
CommandLine releaseSignLine();

} // namespace cli
