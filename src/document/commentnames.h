// Names that a menu file's own comments give its elements, as in
// "<!--Calendar-->" before <menu:application uid="0x10005901"/>: proposals
// for the name lists, and learning the chosen ones.
#pragma once

#include "base/result.h"
#include "document/menudialect.h"

#include <QList>
#include <QString>
#include <QStringView>

class AppNameDatabase;

enum class NamedElementKind { Application, Url, Folder };

struct NameProposal
{
    NamedElementKind kind = NamedElementKind::Application;
    int position = 0; // 0-based position of the element's "<" in the text
    // "0x" + 8 digits for applications and URL items; for folders the key
    // the folder lists are searched for ("&qtn_apps_music").
    QString key;
    // Folders: the entity as the element writes it ("&qtn_apps_music_grid;").
    QString entity;
    QString name;
    // False when the comment may describe the element rather than name it
    // (lower-case, a question mark, brackets, four or five words): offered,
    // but not chosen by default and not learned unasked.
    bool sure = true;

    bool forFolderList() const { return kind == NamedElementKind::Folder; }
    // The line its list gets: "0x10005901:Calendar" in uids.txt, or
    // "&qtn_apps_music_grid; \"Music\"" in a folder list.
    QString listLine() const;
};

// What a comment's text says of the element it stands by.
struct CommentName
{
    QString name; // empty: the comment names nothing
    bool sure = false;
};

// The name a comment's text gives: trimmed, with a trailing " application"
// or " folder" dropped. None when the comment names nothing: it holds a tag
// (a commented-out element), a line break or a double quote, is longer than
// 64 characters or five words, reads as a sentence (";", ":", a full stop),
// or starts with a word that describes the item ("kept", "not", "hidden",
// "for", "now" ...). Unsure when it is lower-case, asks ("?"), holds brackets
// or a comma, or runs to four or five words.
CommentName judgeComment(QStringView commentText);
// judgeComment's name alone.
QString nameFromComment(QStringView commentText);

// For every application, URL item and folder of text, the name a comment
// gives it, in text order, one per key. The comment is the one directly
// before the element (only white space between); a comment that ends a line
// behind another tag belongs to that tag and names the element it follows.
QList<NameProposal> proposeNamesFromComments(const QString &text, MenuDialect dialect);

// The proposals whose key is not in their list yet: uids.txt for
// applications and URL items (the key anywhere in its text, as renaming
// checks), the dialect's folder list for folders.
QList<NameProposal> newNameProposals(const QList<NameProposal> &proposals,
                                     const AppNameDatabase &names, bool matrix);

// Adds the chosen proposals that are still new to their lists and writes the
// lists that changed. Existing names are never changed. On a write failure
// the lists in memory stay as they were.
Result<QList<NameProposal>> learnNames(AppNameDatabase &names, const QList<NameProposal> &chosen,
                                       bool matrix);
