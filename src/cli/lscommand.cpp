#include "cli/commands.h"
#include "cli/output.h"

int runLs(const QStringList &)
{
    cli::err(QStringLiteral("ls: not available in this build"));
    return 2;
}
