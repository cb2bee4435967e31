/*
 * Works out the group layout, the field checks and the undo for renaming entries in a DTD
 * catalogue. takeSnapshot has to run before the first edit, as restoreSnapshot can only write back
 * what was captured then. checkRenameFields looks for missing input, while checkEntityFields
 * judges the form of what was filled in and skips blank identifiers. Nothing is remembered between
 * calls; the catalogue and the snapshot belong to the caller.
 */
#include "localisation/renaming.h"

#include "base/textops.h"
#include "localisation/dtdcatalog.h"

namespace renaming {

QString qtnName(const QString &nameTemplate)
{
    QString t = nameTemplate;
    t.replace(QStringLiteral("%N%"), QStringLiteral("NAME"));
    return QLatin1Char('&') + t + QLatin1Char(';');
}

QStringList qtnIdentifiers(const QtnTemplates &templates, int number, bool isFolder)
{
    const EntityIdentifiers ids = numberedIdentifiers(templates, number, isFolder);
    return {ids.shortId, ids.listId, ids.titleId};
}

GroupAssignment assignGroups(const DtdCatalog &catalog)
{
    GroupAssignment g;
    const auto &langs = catalog.languages();
    // The phone's usual first languages lead when present.
    static const QString preferred = QStringLiteral("16 93 01");
    // The first match in catalogue order wins, not the first in the preferred text: if 01 is
    // listed before 16, group 0 gets 01.
    for (int i = 0; i < langs.size(); ++i) {
        if (text::has(preferred, langs[i].number)) {
            g.group[0] = i;
            break;
        }
    }
    int next = g.group[0] < 0 ? 0 : 1;
    // Shared with the last loop, which goes on where the filling stopped. For 44, 16, 07, 31 the
    // groups become 1, 0, 2 and i ends at 3, so the choices are 07 and then 31.
    int i = 0;
    for (; i < langs.size() && next < 3; ++i) {
        if (i == g.group[0])
            continue;
        g.group[next++] = i;
    }
    if (g.group[2] >= 0)
        g.choices << DtdCatalog::languageDisplayName(langs[g.group[2]].number);
    for (; i < langs.size(); ++i) {
        // The preferred language may stand past the filled groups, so it has to be left out here
        // too.
        if (i != g.group[0])
            g.choices << DtdCatalog::languageDisplayName(langs[i].number);
    }
    return g;
}

QString numberOfChoice(const QString &choice)
{
    const int close = text::find(choice, u")");
    // For "(16) X" the bracket is at 3 and the two characters from 1 give "16"; a missing or
    // leading bracket gives an empty string.
    return close < 1 ? QString() : choice.mid(1, close - 1);
}

RenameFieldsCheck checkRenameFields(const QString &shortId, const QString &listId,
                                    const QString &titleId, const GroupFields groups[3],
                                    bool isFolder)
{
    using Problem = RenameFieldsCheck::Problem;
    if (text::trimmed(shortId).isEmpty() || text::trimmed(listId).isEmpty())
        return {Problem::BlankIdentifier};
    // Group 3 is checked before group 2: the order the user sees the
    // questions in.
    for (int g : {0, 2, 1}) {
        // Texts are tested untrimmed, so a single space counts as filled, unlike in the
        // identifiers.
        if (groups[g].enabled && (groups[g].shortText.isEmpty() || groups[g].listText.isEmpty()))
            return {Problem::IncompleteGroup, g};
    }
    if (isFolder) {
        if (text::trimmed(titleId).isEmpty())
            return {Problem::BlankIdentifier};
        // Title texts are looked at only once the enabled groups have their short and list texts,
        // and in plain order.
        for (int g : {0, 1, 2}) {
            if (groups[g].enabled && groups[g].titleText.isEmpty())
                return {Problem::IncompleteGroup, g};
        }
    }
    return {};
}

Status checkEntityFields(const QStringList &identifiers, const GroupFields groups[3], bool isFolder)
{
    const int kinds = isFolder ? 3 : 2;
    for (int k = 0; k < kinds && k < identifiers.size(); ++k) {
        if (text::trimmed(identifiers[k]).isEmpty())
            continue;
        if (Status s = DtdCatalog::checkEntityIdentifier(identifiers[k]); !s)
            return s;
    }
    for (int g = 0; g < 3; ++g) {
        if (!groups[g].enabled)
            continue;
        for (const QString *t : {&groups[g].shortText, &groups[g].listText, &groups[g].titleText}) {
            // Compares addresses, so it picks out the title field even when another text has the
            // same content.
            if (t == &groups[g].titleText && !isFolder)
                continue;
            if (Status s = DtdCatalog::checkEntityText(*t); !s)
                return s;
        }
    }
    return Status::success();
}

QList<LanguageSnapshot> takeSnapshot(const DtdCatalog &catalog)
{
    QList<LanguageSnapshot> s;
    // Stored by number, not index, since removing a language can move another into its place.
    for (const DtdLanguage &l : catalog.languages())
        s.append({l.number, l.lines()});
    return s;
}

Status restoreSnapshot(DtdCatalog &catalog, const QList<LanguageSnapshot> &snapshot)
{
    Message failures;
    for (const LanguageSnapshot &s : snapshot) {
        const int i = catalog.indexOf(s.number);
        if (i < 0)
            continue;
        catalog.replaceLines(i, s.lines);
        if (const Status written = catalog.saveLanguage(i); !written)
            failures = failures.isEmpty() ? written.message()
                                          : Message(msg::DtdFailures, failures, written.message());
    }
    if (failures.isEmpty())
        return Status::success();
    return Status::failure(failures);
}

QString memoText(const DtdCatalog &catalog, int language)
{
    if (language < 0 || language >= catalog.size())
        return {};
    return catalog.language(language).lines().join(QLatin1Char('\n'));
}

} // namespace renaming
