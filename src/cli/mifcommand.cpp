#include "cli/commands.h"
#include "cli/output.h"

int runMif(const QStringList &)
{
    cli::err(QStringLiteral("mif: not available in this build"));
    return 2;
}
