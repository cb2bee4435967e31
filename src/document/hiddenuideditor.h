// What the hidden-UID editor window shows and decides, over the one
// hidden-UID text: which add and remove commands a typed UID allows, the
// rows of the two tables, the raw lists' length label, and the name list
// with its search. The window only reads its controls and shows these.
#pragma once

#include "document/hiddenuidlist.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hiddenedit {

inline const QString kNoFileNotice = QStringLiteral("Кажется вы забыли выбрать файл!=(");

// The entry field's text as it settles: 8 characters without "0x" get it.
QString settledEntry(const QString &typed);
// The 8 digits of an entry of 10 characters holding "0x"; none otherwise.
std::optional<QString> entryUid(const QString &entry);

// Which of add-to-menu (Button2), add-everywhere (Button3) and remove
// (Button4) a UID allows: a listed UID can go to the other list or away.
struct Commands
{
    bool addMenu = false;
    bool addEverywhere = false;
    bool remove = false;
};
Commands evaluate(const HiddenUidList &hidden, const QString &uid);

// The list add-to-menu stands for: 0xa in the matrix layout, else 0x8.
HiddenUidList::ListKey menuKey(bool matrixLayout);

struct Row
{
    QString name;
    QString uid;
};
// The rows of a list; nameOf gives an application's name for "0x" + UID
// (a Java placeholder name shows the UID instead).
QList<Row> rows(const HiddenUidList &hidden, HiddenUidList::ListKey key,
                const std::function<QString(const QString &)> &nameOf);

// The length label after a change of the first (menu) or second memo: red
// while a shown list holds more than the phone reads. The window words the
// figures in the interface's language.
struct LengthLabel
{
    bool red = false;
};
LengthLabel lengthLabel(int memo1Length, int memo2Length, bool matrixLayout, bool memo2Changed);

// The name list: every line of uids.txt holding "0x".
QStringList nameListLines(const QStringList &uidLines);
// A line is drawn bold when its 8 characters after "0x" are in the text.
bool isListed(const QString &line, const HiddenUidList &hidden);
// "0x" + the line's 8 UID characters.
QString lineUid(const QString &line);
// The first line holding needle (letter case ignored) after row current,
// wrapping to the top once; -1 when none.
int findLine(const QStringList &lines, const QString &needle, int current);

// A raw list memo against the list it was filled from (shown) and the list
// as the text holds it now (current), which another window, an undo or a
// hiding click may have changed meanwhile. Nothing typed: current. The list
// unchanged: the memo as typed. Else what the user changed (entries taken
// out, entries added; letter case ignored) is applied to current, so that a
// memo never puts back an older list.
QString rebasedList(const QString &shown, const QString &typed, const QString &current);

} // namespace hiddenedit
