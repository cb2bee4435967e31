// The decisions of the rename window that do not need a widget: which
// languages its three groups show, whether its fields may be applied, the
// "&qtn" names and identifiers, and the snapshot that Cancel writes back.
#pragma once

#include "base/result.h"
#include "localisation/nametemplates.h"

#include <QList>
#include <QString>
#include <QStringList>

class DtdCatalog;

namespace renaming {

inline const QString kContinueQuestion = QStringLiteral("Продолжить?");
inline const QString kComboEmptyMessage =
    QStringLiteral("Ошибка.Проверьте заполненность полей\rИмя не может быть пустым");
inline const QString kAddNeedsNameMessage =
    QStringLiteral("Ошибка. Вначале задайте имя в выбранном языке");
inline const QString kActiveFilePrefix = QStringLiteral("Активный dtd файл: ");
inline const QString kSavedAsPrefix = QStringLiteral("Текущий файл сохранён как ");
inline const QString kUnknownErrorMessage =
    QStringLiteral("Unknown Error!\rПри создании/сохранении файла произошла ошибка");
// %1 is the path.
inline const QString kForcedSaveFailedMessage =
    QStringLiteral("Внимание!\rИзменения применены. Но файл \"%1\" не был сохранён!\r"
                   "Доступ к презаписи файла запрещён!");
inline const QString kNotFound = QStringLiteral("Не найдено");

// The identifier and name templates "&qtn" fills in; the new menu file
// wizard may replace them for the rest of the session.
using QtnTemplates = ::NameTemplates;

// "&" + template + ";" with %N% as NAME, for the simple face's names.
QString qtnName(const QString &nameTemplate);

// The extended face's three identifiers with every "1" replaced by the
// number; a folder's short and list identifiers say "folder", not "apps".
QStringList qtnIdentifiers(const QtnTemplates &templates, int number, bool isFolder);

// Which catalogue language each of the three groups shows (-1: none) and
// the language list beside group 3: group 3's language first, then every
// language in no group (display names).
struct GroupAssignment
{
    int group[3] = {-1, -1, -1};
    QStringList choices;
};
GroupAssignment assignGroups(const DtdCatalog &catalog);

// The number of a language list entry: the text between its first
// character and the first ")".
QString numberOfChoice(const QString &choice);

// What one language group holds when the fields are checked.
struct GroupFields
{
    bool enabled = false;
    QString shortText, listText, titleText;
};
// What the check of the rename fields found.
struct RenameFieldsCheck
{
    enum class Problem {
        None,
        BlankIdentifier, // refused
        IncompleteGroup, // a group with an empty text: the user may go on
    };
    Problem problem = Problem::None;
    // The incomplete group (0-2); -1 otherwise.
    int group = -1;
};
// Groups are checked in the order the user sees the questions in.
// (ValidateRenameFields)
RenameFieldsCheck checkRenameFields(const QString &shortId, const QString &listId,
                                    const QString &titleId, const GroupFields groups[3],
                                    bool isFolder);

// Before anything changes: non-blank identifiers must be XML names, and the
// texts of the enabled groups one line without a double quote.
Status checkEntityFields(const QStringList &identifiers, const GroupFields groups[3],
                         bool isFolder);

// Every language's lines as they were when the window opened.
struct LanguageSnapshot
{
    QString number;
    QStringList lines;
};
QList<LanguageSnapshot> takeSnapshot(const DtdCatalog &catalog);
// Puts every snapshot language back and writes it; a language that is gone
// is passed over. Every language goes back in memory even when one cannot be
// written; the failure names each file that kept the applied text.
Status restoreSnapshot(DtdCatalog &catalog, const QList<LanguageSnapshot> &snapshot);

// A language's text for the memo (its lines, joined with line breaks).
QString memoText(const DtdCatalog &catalog, int language);

} // namespace renaming
