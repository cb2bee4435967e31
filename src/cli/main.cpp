// quillon-cli: the command-line companion of the editor, on the same core.
#include "cli/runner.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return cli::run(app.arguments().mid(1));
}
