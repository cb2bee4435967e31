/*
 * Helps to fill the creation form from the standard lists. The lines chosen for a mode are shown
 * and searched, and a picked line is taken apart by plain text search into key, display name,
 * group and icon fields. Small functions supply default icons and skins and propose a grid name
 * from an address. The functions keep no state; all they need comes in through their parameters.
 */
#include "edits/creationform.h"

#include "base/textops.h"
#include "document/appnamedatabase.h"

#include <QRegularExpression>
#include <algorithm>

namespace creation {

// For folders the folder lines come first, without those starting with "#", followed by the UID
// lines that hold "&&". Applications get the UID lines that hold "0x".
QStringList standardListLines(const AppNameDatabase &names, bool matrix, CreationMode mode)
{
    QStringList lines;
    if (mode == CreationMode::Folder) {
        for (const QString &l : names.folderListLines(matrix)) {
            if (!l.startsWith(u'#'))
                lines << l;
        }
        for (const QString &l : names.uidLines()) {
            if (text::has(l, u"&&"))
                lines << l;
        }
    } else {
        for (const QString &l : names.uidLines()) {
            if (text::has(l, u"0x"))
                lines << l;
        }
    }
    return lines;
}

// The name is the text between the first two quotes; with fewer than two the not-found text is
// returned.
QString standardDisplayName(const QString &line)
{
    const int first = text::find(line, u"\"");
    const int second = first < 0 ? -1 : text::find(line, u"\"", first + 1);
    if (second < 0)
        return kNameNotFound;
    return line.mid(first + 1, second - first - 1);
}

// Goes on after the last hit and wraps round: with five lines and lastFound 2 it tries 3 and 4,
// then 0 to 4. The sole match is therefore found again. Pass -1 to start from the top.
int searchStandardList(const QStringList &lines, const QString &needle, int lastFound)
{
    if (needle.isEmpty())
        return -1;
    const int n = int(lines.size());
    for (int i = std::max(lastFound + 1, 0); i < n; ++i) {
        if (text::hasCi(lines.at(i), needle))
            return i;
    }
    for (int i = 0; i < n; ++i) {
        if (text::hasCi(lines.at(i), needle))
            return i;
    }
    return -1;
}

namespace {

// The caller passes lower-case text, and the words must be lower case too.
bool containsAnyOf(const QString &lower, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (text::has(lower, QStringView(w)))
            return true;
    }
    return false;
}

} // namespace

// Application words are tested first, so a line with both "appl" and "game" goes to Applications.
// When an icon folder was chosen, the icon fields are left untouched.
FolderLineFields folderLineFields(const QString &line, bool matrix, bool iconFolderChosen)
{
    FolderLineFields f;
    const QString lower = line.toLower();
    if (containsAnyOf(lower, {u"inst", u"appl", u"прог", u"установ", u"додатки", u"прил"}))
        f.groupName = QStringLiteral("Applications");
    else if (containsAnyOf(lower, {u"game", u"игры", u"гамы", u"iгри", u"игри"}))
        f.groupName = QStringLiteral("Games");

    // The key keeps its semicolon, as identifierOfKey() counts on it; a line without one is the
    // key as a whole.
    const int semi = text::find(line, u";");
    f.key = semi < 0 ? line : line.left(semi + 1);
    f.displayName = standardDisplayName(line);

    if (iconFolderChosen)
        return f;
    f.iconFieldsSet = true;
    // The leading blank in this and the later searches keeps them from matching the end of a
    // longer word, such as "uid=". The value runs to the next blank or to the end of the line.
    const int icon = text::find(line, u" icon=");
    if (icon >= 0) {
        const int from = icon + 6;
        const int blank = text::find(line, u" ", from);
        f.iconFile = blank < 0 ? text::rest(line, from) : line.mid(from, blank - from);
        if (!matrix)
            f.iconFile.prepend(kStandardIconFolder);
    }
    const int id = text::find(line, u" id=");
    // Five characters are taken, as in "16384", which is also the id used when only a file is
    // given.
    if (id >= 0)
        f.iconId = text::copy(line, id + 4, 5);
    else if (!f.iconFile.isEmpty())
        f.iconId = QStringLiteral("16384");
    f.maskId = nextMaskId(f.iconId);
    const int minor = text::find(line, u" minor=");
    if (minor >= 0) {
        f.skinMinor = text::copy(line, minor + 7, 4);
        f.skinMajor = QStringLiteral("101F86E3");
    }
    return f;
}

// Cuts one character off each end: "&abc;" gives "abc".
QString identifierOfKey(const QString &key)
{
    return text::copy(key, 1, key.size() - 2);
}

// Expects the line to start with "0x" and eight digits; outside matrix the prefix is dropped.
QString uidOfLine(const QString &line, bool matrix)
{
    const QString uid = text::copy(line, 0, 10);
    return matrix ? uid : text::copy(uid, 2, 8);
}

// "16384" gives "16385". Text that is no number, the empty one included, gives an empty mask id.
QString nextMaskId(const QString &iconId)
{
    bool ok = false;
    const qlonglong v = iconId.toLongLong(&ok);
    return ok ? QString::number(v + 1) : QString();
}

IconDefaults defaultIcon(const QString &iconFile)
{
    return {iconFile.isEmpty() ? QStringLiteral("menu.mif") : iconFile, QStringLiteral("16384"),
            QStringLiteral("16385")};
}

SkinIds defaultSkin(const QString &minor)
{
    return {minor.isEmpty() ? QStringLiteral("1234") : minor, QStringLiteral("101F86E3")};
}

// The order of the cuts counts. From "u:p@host:80/x" the path goes first, so an "@" in it cannot
// mislead, then the user part, whose colon would otherwise pass for the port, then the port,
// leaving "host". An address with "https:" gets no proposal.
QString gridNameOfUrl(const QString &field)
{
    if (!field.startsWith(QLatin1String("http:"), Qt::CaseInsensitive))
        return QString();
    // The host: the grid name refuses the "/" of a path, the ":" of a port
    // and the rest of the forbidden characters, so a proposal must pass.
    QString host = text::rest(field, 7);
    const qsizetype pathAt = host.indexOf(QRegularExpression(QStringLiteral("[/\\\\?#]")));
    if (pathAt >= 0)
        host.truncate(pathAt);
    const qsizetype userAt = host.lastIndexOf(QLatin1Char('@'));
    if (userAt >= 0)
        host.remove(0, userAt + 1);
    const qsizetype portAt = host.indexOf(QLatin1Char(':'));
    if (portAt >= 0)
        host.truncate(portAt);
    host.removeIf([](QChar c) { return kForbiddenChars.contains(c); });
    return host;
}

} // namespace creation
