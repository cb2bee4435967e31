// The set algebra of one synchronisation run: which server lines the user
// lacks, which of the user's lines go to the server, which pictures to fetch
// and which to send. Pure functions over lists, so every rule is testable
// without a network.
#pragma once

#include <QString>
#include <QStringList>

namespace syncsets {

// Empty (after trimming), or a "//" or ";" comment: never added, never sent.
bool isCommentOrBlank(QStringView line);
// The form two name lines are compared in: trimmed, letter case folded.
QString comparable(QStringView line);

// Server lines the user lacks, in server order: lines whose comparable form
// matches no user line (nor an earlier server line), comments and blanks
// dropped, and every line holding a control character refused.
QStringList newLinesForUser(const QStringList &userLines, const QStringList &serverLines);
// How many server lines are refused for their control characters.
qsizetype refusedServerLines(const QStringList &serverLines);

// The user's lines worth sending: not comments or blanks, not found anywhere
// inside the ignore list's text (case folded: a line the server refuses is
// never sent in another spelling), and not on the server already (compared
// as comparable forms).
QStringList linesToSend(const QStringList &userLines, const QString &ignoreText,
                        const QStringList &serverLines);
// Drops the lines already awaiting review on the server (whole lines,
// comparable forms).
QStringList withoutConsidered(const QStringList &lines, const QStringList &consideredLines);

// Picture names of the server the archive lacks, each once, lower-cased, in
// server order: a name the server lists twice, or in two spellings, is
// fetched once, and one the archive holds in any spelling not at all.
QStringList picturesToFetch(const QStringList &serverNames, const QStringList &archiveNames);
// Archive names the server does not list, each once; justSet (the picture the user
// has just given a tile) is sent even when the server lists it.
QStringList picturesToSend(const QStringList &archiveNames, const QStringList &serverNames,
                           const QString &justSet);

// A picture name the run may request and store: not empty, at most 128
// characters, not starting with ".", no "/", "\", ":", "..", "?", "#", "%"
// and no control character. Anything else could name a file outside the
// temporary folder or alter the request.
bool isSafePictureName(QStringView name);

// The line appended above new server lines: "//==" + label + " " + when + "==//".
QString markerLine(const QString &label, const QString &when);

} // namespace syncsets
