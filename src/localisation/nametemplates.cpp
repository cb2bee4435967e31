/*
 * Makes an entity's identifiers from templates by putting in the running number, then adapts the
 * wording for folders.
 */
#include "localisation/nametemplates.h"

EntityIdentifiers numberedIdentifiers(const NameTemplates &t, int n, bool isFolder)
{
    const QString number = QString::number(n);
    // Working on copies leaves t unchanged. The number's own digits are not replaced again: 12
    // gives qtn_apps_12_short.
    EntityIdentifiers ids{QString(t.gridId).replace(u'1', number),
                          QString(t.listId).replace(u'1', number),
                          QString(t.titleId).replace(u'1', number)};
    // titleId keeps its template's wording, which already says folder by default.
    if (isFolder) {
        ids.shortId.replace(QLatin1String("apps"), QLatin1String("folder"));
        ids.listId.replace(QLatin1String("apps"), QLatin1String("folder"));
    }
    return ids;
}
