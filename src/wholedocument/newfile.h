// A new menu document: the two built-in menu templates and the composition
// of a new file from the wizard's choices (the dialect, the languages with
// or without their own DTD files, the hidden-UID list). Nothing is written
// here: the first save writes the new document.
#pragma once

#include "base/result.h"
#include "document/menudialect.h"
#include "localisation/dtdcatalog.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace newfile {

// The phone's application-shell namespace as the phones' own menu files
// write it: with two colons after the scheme.
inline const QString kMenuNamespace = QStringLiteral("http:://www.s60.com/xml/applicationshell/1");

// The whole template text: the matrix one ends in CR LF, the appshell one
// does not (the phones' tools wrote them so).
const QString &menuTemplate(MenuDialect dialect);
// "matrixmenudata.xml" / "appshelldata.xml".
QString menuFileName(MenuDialect dialect);

// The language numbers the wizard's rows offer, with their display names
// ("(01)English" ...), in number order.
QStringList knownLanguageItems();
// The number of a row's item: from its second character up to the first
// ")". Nothing when the item has no "(" or no number of 2-3 digits.
std::optional<QString> languageCodeOfItem(const QString &item);
// A number typed for a picked DTD file: trimmed; empty means "add nothing"
// (an empty value); one digit gets a leading 0; anything but 2-3 ASCII
// digits is refused.
Result<QString> checkTypedNumber(const QString &answer);

struct LanguageChoice
{
    QString code;
    // A DTD file to take the language from; empty: a new language with the
    // creation comment only.
    QString file;
};

struct Request
{
    MenuDialect dialect = MenuDialect::Matrix;
    // The ticked rows in order.
    QList<LanguageChoice> languages;
    // An existing hidden-UID file; empty: the dialect's template.
    QString hiddenFile;
    // The next save writes the hidden-UID file (the wizard always asks it).
    bool writeHiddenList = true;
};

struct Composed
{
    QString text;
    MenuDialect dialect = MenuDialect::Matrix;
    QString fileName;
    QList<DtdLanguage> languages;
    QString hiddenText;
    // Where the hidden-UID text came from; empty for the template.
    QString hiddenPath;
    bool writeHiddenList = true;
    // Duplicates skipped, DTD files that failed, a missing hidden-UID file.
    QList<Message> messages;
};

// scratchFolder: where a language without a file gets its path
// (<scratch>/<code>/loc_tmp.dtd; nothing is written there).
Composed compose(const Request &request, const QString &scratchFolder,
                 const QDateTime &when = QDateTime::currentDateTime(),
                 const QLocale &locale = QLocale());

} // namespace newfile
