/*
 * Registers the compiled-in resources once, through a static local's initialiser.
 */
#include "document/resources.h"

#include <QtCore/qglobal.h>

static void initResources()
{
    Q_INIT_RESOURCE(quillon);
}

void ensureQuillonResources()
{
    static const bool done = (initResources(), true);
    Q_UNUSED(done);
}
