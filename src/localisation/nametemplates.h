// The identifier and name templates that new entity names are made from.
// The new-file wizard may replace them for the rest of the session; the
// creation and rename windows read them from there.
#pragma once

#include <QString>

struct NameTemplates
{
    // "1" marks where the running number goes.
    QString gridId = QStringLiteral("qtn_apps_1_short");
    QString listId = QStringLiteral("qtn_apps_1_list");
    QString titleId = QStringLiteral("qtn_folder_1_title");
    // "%N%" marks where the running number goes.
    QString shortName = QStringLiteral("qtn_apps_%N%_short");
    QString listName = QStringLiteral("qtn_apps_%N%_list");
    QString titleName = QStringLiteral("qtn_apps_%N%_title");
};

struct EntityIdentifiers
{
    QString shortId, listId, titleId;
};

// The three identifiers of the templates with every "1" replaced by n; a
// folder's grid and list identifiers say "folder" where they say "apps".
EntityIdentifiers numberedIdentifiers(const NameTemplates &templates, int n, bool isFolder);
