// The command lines of sync, update check and release: declared with the
// others (help and tests read them), run by the online module.
#include "cli/commands.h"

namespace cli {

namespace {
// Changes the line it is given and returns the same reference, so that callers can chain further
// options onto it.
CommandLine &serverOption(CommandLine &line)
{
    return line.value(QStringLiteral("server"), QStringLiteral("URL"),
                      QStringLiteral("the name-list server (else [Online] ServerBase)"));
}
} // namespace

CommandLine syncLine()
{
    CommandLine line(QStringLiteral("sync"), QString(),
                     QStringLiteral("share names and tile pictures with the server"));
    // The result of the chain can be ignored, because serverOption() works on the local line
    // itself, which is returned afterwards.
    serverOption(line)
        .flag(QStringLiteral("dry-run"), QStringLiteral("tell what would be sent and fetched"))
        .dataOption()
        .jsonOption();
    return line.operandCount(0, 0);
}

CommandLine updateCheckLine()
{
    CommandLine line(QStringLiteral("update check"), QString(),
                     QStringLiteral("the version the server publishes"));
    serverOption(line).dataOption().jsonOption();
    return line.operandCount(0, 0);
}

// "(needed)" is only help text. The demand is made by needs() in quillonRunReleaseKeygen(), which
// refuses a missing --out and returns 2.
CommandLine releaseKeygenLine()
{
    return CommandLine(QStringLiteral("release keygen"), QString(),
                       QStringLiteral("a maintainer's key pair for signing releases"))
        .value(QStringLiteral("out"), QStringLiteral("PREFIX"),
               QStringLiteral("PREFIX.secret and PREFIX.public (needed)"))
        .dataOption()
        .operandCount(0, 0);
}

// The three options are likewise demanded by the module when it runs. The operand count is
// different: quillonRunReleaseSign() takes the first operand unchecked and relies on the exactly
// one required here.
CommandLine releaseSignLine()
{
    return CommandLine(QStringLiteral("release sign"), QStringLiteral("FOLDER"),
                       QStringLiteral("a signed release archive of FOLDER"))
        .value(QStringLiteral("version"), QStringLiteral("V"),
               QStringLiteral("the release's version (needed)"))
        .value(QStringLiteral("key"), QStringLiteral("SECRET"),
               QStringLiteral("the secret key file (needed)"))
        .value(QStringLiteral("out"), QStringLiteral("DIR"),
               QStringLiteral("where the release goes (needed)"))
        .dataOption()
        .operandCount(1, 1);
}

} // namespace cli
