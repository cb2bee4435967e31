// Rewrites a whole menu from one dialect into the other by text replacement:
// the root is swapped for the other dialect's template head, the tag prefix
// changes, and the attributes only one dialect knows are dropped or added.
// What the other dialect cannot hold is counted, so that it can be shown
// before anything is converted.
#pragma once

#include "base/result.h"
#include "document/menudialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace conversion {

// What a conversion drops or changes for good, counted on the text it
// converts (commented-out markup included: the conversion changes it too).
struct Drops
{
    // Words of the flags attributes that go ("hidden", "missing" ...), with
    // how often each occurs, in the order first met.
    QList<std::pair<QString, int>> flagWords;
    int flagAttributes = 0;
    int ids = 0;             // id attributes, the root's own included
    int iconFiles = 0;       // icon_file values without a folder that become Menu.mif
    int skinIds = 0;         // icon_skin_major_id / icon_skin_minor_id values losing their 0x
    int positioned = 0;      // appshell's positioned attributes
    int romEntries = 0;      // appshell's romentry attributes
    int outsideComments = 0; // comments before or after the root, which the template replaces
    // Filled by the session, which owns these: the hidden-UID list that the
    // other dialect's template replaces (its entries; -1 when nothing of the
    // user's is replaced) and the DTD languages that are closed.
    int hiddenEntries = -1;
    int languages = 0;

    int flagCount(const QString &word) const;
    bool any() const;
    // The lines of the question asked before converting, one per kind of
    // loss.
    QList<Message> lines() const;
};

struct Converted
{
    QString text;
    MenuDialect dialect = MenuDialect::Matrix;
    // What the window tells after the conversion.
    Message message;
    Drops drops;
};

// The menu text in the other dialect than from, built in one pass over the
// text. A text without the root element's start and end tags of from is
// refused with ConvertNothing.
Result<Converted> convert(const QString &text, MenuDialect from);

// The document's path under the other dialect's file name, in the same folder
// (a bare name stays bare).
QString convertedPath(const QString &path, MenuDialect to);

// The lines of the question before a conversion: ConvertQuestion, then,
// when anything is lost, ConvertLosesHeading and the lines of drops.
QList<Message> question(const Drops &drops);

// Whether to keep the replaced hidden-UID list of entries entries.
Message keepHiddenQuestion(int entries);

// Beside the hidden-UID file the converted document writes, the list it
// replaced is kept under this name when the user asks for it.
inline const QString kOldHiddenFileName = QStringLiteral("101F8847.old.txt");

} // namespace conversion
