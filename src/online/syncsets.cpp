/*
 * Compares the lists of the two sides through hash sets and returns what is missing, keeping the
 * order of the list it walks. Name lines are matched trimmed and case folded and come back in
 * their own spelling; picture names are matched and returned in lower case. Nothing is shared
 * between calls, so the functions need no order among themselves.
 */
#include "online/syncsets.h"

#include "base/safename.h"
#include "base/servertext.h"
#include "base/textops.h"

#include <QSet>
#include <algorithm>

namespace syncsets {

bool isCommentOrBlank(QStringView line)
{
    // The comment marks count only at the very start of the line. A line from markerLine() starts
    // with // and so is skipped by linesToSend().
    return text::trimmed(line).isEmpty() || line.startsWith(u"//") || line.startsWith(u';');
}

QString comparable(QStringView line)
{
    return text::trimmed(line).toCaseFolded();
}

namespace {
QSet<QString> comparableSet(const QStringList &lines)
{
    QSet<QString> set;
    set.reserve(lines.size());
    for (const QString &line : lines)
        set.insert(comparable(line));
    return set;
}
} // namespace

QStringList newLinesForUser(const QStringList &userLines, const QStringList &serverLines)
{
    // Grows with each accepted line, so a server list of Menu, MENU yields only Menu.
    QSet<QString> known = comparableSet(userLines);
    QStringList result;
    for (const QString &line : serverLines) {
        if (isCommentOrBlank(line) || servertext::hasControls(line))
            continue;
        const QString key = comparable(line);
        if (!known.contains(key)) {
            known.insert(key);
            result.append(line);
        }
    }
    return result;
}

qsizetype refusedServerLines(const QStringList &serverLines)
{
    return std::count_if(serverLines.cbegin(), serverLines.cend(),
                         [](const QString &line) { return servertext::hasControls(line); });
}

QStringList linesToSend(const QStringList &userLines, const QString &ignoreText,
                        const QStringList &serverLines)
{
    const QSet<QString> server = comparableSet(serverLines);
    // Searched as one text, not line by line: a user line abc is held back when the ignore text
    // has xabcx anywhere.
    const QString ignore = ignoreText.toCaseFolded();
    QStringList result;
    for (const QString &line : userLines) {
        if (isCommentOrBlank(line) || server.contains(comparable(line)))
            continue;
        if (ignore.contains(line.toCaseFolded()))
            continue;
        result.append(line);
    }
    return result;
}

QStringList withoutConsidered(const QStringList &lines, const QStringList &consideredLines)
{
    const QSet<QString> considered = comparableSet(consideredLines);
    QStringList result;
    for (const QString &line : lines) {
        if (!considered.contains(comparable(line)))
            result.append(line);
    }
    return result;
}

QStringList picturesToFetch(const QStringList &serverNames, const QStringList &archiveNames)
{
    // Starts with the archive's names and takes in each server name accepted, so one set covers
    // both what is stored and what is listed twice.
    QSet<QString> seen;
    seen.reserve(archiveNames.size() + serverNames.size());
    for (const QString &name : archiveNames)
        seen.insert(name.toLower());
    QStringList remaining;
    for (const QString &name : serverNames) {
        const QString lower = name.toLower();
        if (!seen.contains(lower)) {
            seen.insert(lower);
            remaining.append(lower);
        }
    }
    return remaining;
}

QStringList picturesToSend(const QStringList &archiveNames, const QStringList &serverNames,
                           const QString &justSet)
{
    QSet<QString> server;
    for (const QString &name : serverNames)
        server.insert(name.toLower());
    const QString keep = justSet.toLower();
    QStringList result;
    QSet<QString> taken;
    for (const QString &name : archiveNames) {
        const QString lower = name.toLower();
        // With archive names A.svg and b.svg, both on the server, and justSet B.svg, only b.svg is
        // returned; an empty justSet makes no exception.
        if ((!server.contains(lower) || (!keep.isEmpty() && lower == keep)) &&
            !taken.contains(lower)) {
            taken.insert(lower);
            result.append(lower);
        }
    }
    return result;
}

bool isSafePictureName(QStringView name)
{
    if (!safename::isSafeFileName(name) || name.size() > 128 || name.startsWith(u'.') ||
        name.contains(u".."))
        return false;
    for (const QChar c : name) {
        // The category test also catches the control characters from U+0080 to U+009F, which the
        // two numeric tests miss.
        if (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control)
            return false;
        // These separate folders or drives in a path, or have a meaning of their own in a URL.
        switch (c.unicode()) {
        case '/':
        case '\\':
        case ':':
        case '?':
        case '#':
        case '%':
            return false;
        default:
            break;
        }
    }
    return true;
}

QString markerLine(const QString &label, const QString &when)
{
    return QStringLiteral("//==") + label + QLatin1Char(' ') + when + QStringLiteral("==//");
}

} // namespace syncsets
