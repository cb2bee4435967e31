/*
 * Makes the program the default for its file types on a freedesktop system by editing files in the
 * user's own folders, and reads back which application is the default. apply() writes the desktop
 * entry, then the MIME package, then the user's mimeapps.list files, refreshes the desktop
 * databases and looks up the resulting defaults. Places supplies the paths for both directions, so
 * a written entry is found again by the lookup. A failure in the first two files stops the list
 * edits, while one in a single list is collected and the rest still go on.
 */
#include "options/associations.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "document/resources.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace associations {

namespace {

const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");
const QString kRemoved = QStringLiteral("Removed Associations");
constexpr qint64 kMaxListBytes = 1024 * 1024;

// mimeapps.list edited line by line, so that every entry of other programs,
// comments and the order stay as the user and the desktop wrote them.
class MimeAppsList
{
public:
    // A missing file gives an empty list that can still be edited and saved; one that the
    // size-limited reader cannot deliver is a failure, so save() never replaces content that was
    // not loaded.
    static Result<MimeAppsList> load(const QString &path)
    {
        MimeAppsList list;
        list.m_path = path;
        if (!QFileInfo::exists(path))
            return list;
        Result<QByteArray> bytes = cappedfile::readFileResult(path, kMaxListBytes);
        if (!bytes)
            return Result<MimeAppsList>::failure(bytes.status());
        list.m_lines = textcodec::splitLines(QString::fromUtf8(bytes.value()));
        return list;
    }

    // For the line image/svg+xml=a.desktop;b.desktop; this returns a.desktop and b.desktop. A
    // missing key and a key without a value both give an empty list.
    QStringList ids(const QString &section, const QString &key) const
    {
        const qsizetype at = find(section, key);
        if (at < 0)
            return {};
        const QString value = m_lines.at(at).mid(m_lines.at(at).indexOf(QLatin1Char('=')) + 1);
        return value.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }

    // Replaces the key's whole list; an empty one deletes the line, and the section with it if
    // nothing else is left there. Ids of other programs must therefore be carried over from ids()
    // by the caller.
    void setIds(const QString &section, const QString &key, const QStringList &ids)
    {
        const qsizetype at = find(section, key);
        if (ids.isEmpty()) {
            if (at >= 0) {
                m_lines.removeAt(at);
                dropIfEmpty(section);
            }
            return;
        }
        const QString line = key + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
        if (at >= 0) {
            m_lines[at] = line;
            return;
        }
        const qsizetype header = m_lines.indexOf(QLatin1Char('[') + section + QLatin1Char(']'));
        if (header < 0) {
            if (!m_lines.isEmpty() && !m_lines.last().isEmpty())
                m_lines.append(QString());
            m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            m_lines.append(line);
            return;
        }
        qsizetype end = header + 1;
        while (end < m_lines.size() && !m_lines.at(end).startsWith(QLatin1Char('[')))
            ++end;
        // Steps back over the blank lines before the next header, so the entry joins the section's
        // last entry and the separating blank line stays below it.
        while (end > header + 1 && m_lines.at(end - 1).trimmed().isEmpty())
            --end;
        m_lines.insert(end, line);
    }

    Status save() const
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        return textcodec::writeFileAtomically(
            m_path, (m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

private:
    // A section left without entries once ours went goes too, with the
    // blank line that set it apart.
    void dropIfEmpty(const QString &section)
    {
        const qsizetype header = m_lines.indexOf(QLatin1Char('[') + section + QLatin1Char(']'));
        if (header < 0)
            return;
        qsizetype end = header + 1;
        while (end < m_lines.size() && !m_lines.at(end).startsWith(QLatin1Char('['))) {
            // Comments count as content too, so a section holding only a comment stays.
            if (!m_lines.at(end).trimmed().isEmpty())
                return;
            ++end;
        }
        qsizetype from = header;
        if (from > 0 && m_lines.at(from - 1).trimmed().isEmpty())
            --from;
        // At the end of the file everything from the blank line down goes. Before another section
        // only the blank line and the header go, and blank lines after the header stay: x, blank,
        // [A], blank, [B] becomes x, blank, [B].
        m_lines.remove(from, (end == m_lines.size() ? end : header + 1) - from);
    }

    // Returns the index of the first matching line within the section, or -1. The index holds only
    // until m_lines is changed.
    qsizetype find(const QString &section, const QString &key) const
    {
        bool inSection = false;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QString line = m_lines.at(i).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (inSection && eq > 0 && line.left(eq).trimmed() == key)
                return i;
        }
        return -1;
    }

    QString m_path;
    QStringList m_lines;
};

QString desktopEntry(const QString &executable, const QStringList &types)
{
    // Both values must go in through one arg() call: execLine() can produce %%2, and a second call
    // would take the %2 in it for a placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillon\n"
                          "Comment=Opens Symbian menu files, MIF icon packs and SVG pictures\n"
                          "Exec=%1\n"
                          "Icon=quillon\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n"
                          "MimeType=%2;\n")
        .arg(execLine(executable), types.join(QLatin1Char(';')));
}

// The same package the installation puts into share/mime/packages.
QByteArray mimePackageBytes()
{
    ensureQuillonResources();
    QFile f(QStringLiteral(":/mime"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ourEntryRuns(const Places &places)
{
    Result<QByteArray> bytes = cappedfile::readFileResult(places.desktopFile(), kMaxListBytes);
    if (!bytes)
        return false;
    // The whole Exec line must match, so an entry left by a copy of the program in another folder
    // does not count as ours.
    const QString wanted = QStringLiteral("Exec=") + execLine(places.executable);
    return textcodec::splitLines(QString::fromUtf8(bytes.value())).contains(wanted);
}

// The failures of steps that go on after one fails, one a line.
class Problems
{
public:
    void add(const Status &failed)
    {
        // The first failure is kept as it is; each later one is wrapped together with the text so
        // far. Pass failures only.
        m_all = m_all.ok() ? failed
                           : Status::failure(Message(msg::AssociationFailures, m_all.message(),
                                                     failed.message()));
    }
    const Status &status() const { return m_all; }

private:
    Status m_all;
};

Status removeIfPresent(const QString &path)
{
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return Status::success();
    return Status::failure(Message(msg::AssociationCannotRemove, path));
}

} // namespace

const QList<FileType> &fileTypes()
{
    // Static, so the addresses typeOf() hands out stay valid and apply() can compare types by
    // pointer. The last value marks the types for which apply() installs the MIME package.
    static const QList<FileType> types = {
        {QStringLiteral("*.MIF"), QStringLiteral(".mif"), QStringLiteral("image/x-symbian-mif"),
         true},
        {QStringLiteral("*.svgb"), QStringLiteral(".svgb"), QStringLiteral("image/x-symbian-svgb"),
         true},
        {QStringLiteral("*.svg"), QStringLiteral(".svg"), QStringLiteral("image/svg+xml"), false},
    };
    return types;
}

const FileType *typeOf(const QString &extension)
{
    // MIF, mif and .MIF all become .mif; an unknown extension gives a null pointer, which callers
    // must check.
    QString ext = extension.toLower();
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    for (const FileType &t : fileTypes()) {
        if (t.extension == ext)
            return &t;
    }
    return nullptr;
}

Places Places::forUser(const QString &executable)
{
    Places p;
    p.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (p.dataHome.isEmpty() || QDir::isRelativePath(p.dataHome))
        p.dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    p.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (p.configHome.isEmpty() || QDir::isRelativePath(p.configHome))
        p.configHome = QDir::homePath() + QStringLiteral("/.config");
    p.executable = QFileInfo(executable).absoluteFilePath();
    // The XDG base directory defaults when a variable is unset or empty;
    // relative entries are to be ignored.
    auto dirs = [](const char *variable, const QStringList &fallback) {
        QStringList out;
        // /a::rel:/b gives /a and /b; when nothing absolute remains, the fallback is used whole.
        for (const QString &d : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
            if (!QDir::isRelativePath(d))
                out << d;
        }
        return out.isEmpty() ? fallback : out;
    };
    p.configDirs = dirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    p.dataDirs =
        dirs("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    // Lower-cased because the file names are: KDE leads to kde-mimeapps.list.
    for (const QString &d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        p.desktops << d.toLower();
    return p;
}

QStringList Places::desktopMimeAppsLists() const
{
    QStringList out;
    for (const QString &d : desktops)
        out << configHome + u'/' + d + QStringLiteral("-mimeapps.list");
    return out;
}

// Highest priority first: the user's configuration, the system's, then the applications folders,
// the user's before the shared ones. In each folder a desktop's own list precedes the general one,
// so for desktop kde the first two paths are kde-mimeapps.list and mimeapps.list in configHome.
QStringList Places::readingOrder() const
{
    QStringList folders{configHome};
    folders += configDirs;
    for (const QString &d : QStringList{dataHome} + dataDirs)
        folders << d + QStringLiteral("/applications");
    QStringList out;
    for (const QString &folder : folders) {
        for (const QString &d : desktops)
            out << folder + u'/' + d + QStringLiteral("-mimeapps.list");
        out << folder + QStringLiteral("/mimeapps.list");
    }
    return out;
}

QStringList Places::applicationFolders() const
{
    QStringList out;
    for (const QString &d : QStringList{dataHome} + dataDirs)
        out << d + QStringLiteral("/applications");
    return out;
}

QString Places::desktopFile() const
{
    // Lies in the first folder of applicationFolders(), so installed() sees it as soon as it is
    // written.
    return dataHome + QStringLiteral("/applications/") + kDesktopId;
}

QString Places::mimePackage() const
{
    return dataHome + QStringLiteral("/mime/packages/quillon-associations.xml");
}

QString Places::mimeAppsList() const
{
    return configHome + QStringLiteral("/mimeapps.list");
}

// Quotes the path so that spaces survive, and escapes what the quoting would interpret:
// /opt/50%/$q becomes "/opt/50%%/\\$q" %f. ourEntryRuns() compares against this same text, so a
// change here makes existing entries look foreign until apply() writes them again.
QString execLine(const QString &executable)
{
    QString quoted;
    for (const QChar c : executable) {
        // The entry's string escape applies before the quoting's, so each
        // backslash of the quoting is written twice.
        if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('%'))
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    // %f stands outside the quotes, where field codes are expanded; it passes one file per start.
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

namespace {

// Whether a desktop entry of this id is installed in one of the folders.
bool installed(const Places &places, const QString &id)
{
    for (const QString &folder : places.applicationFolders()) {
        if (QFileInfo(folder + u'/' + id).isFile())
            return true;
    }
    return false;
}

QString firstInstalled(const Places &places, const QStringList &ids,
                       const QStringList &removed = {})
{
    for (const QString &id : ids) {
        if (!removed.contains(id) && installed(places, id))
            return id;
    }
    return {};
}

// The lists of the cache files, read the same way as mimeapps.list.
QStringList cachedIds(const QString &folder, const QString &mimeType)
{
    const Result<MimeAppsList> cache =
        MimeAppsList::load(folder + QStringLiteral("/mimeinfo.cache"));
    return cache ? cache.value().ids(QStringLiteral("MIME Cache"), mimeType) : QStringList();
}

} // namespace

QString defaultApplication(const Places &places, const QString &mimeType)
{
    // Each list is loaded once, since the searches below go over them twice; a list that fails to
    // load is left out.
    QList<MimeAppsList> lists;
    for (const QString &path : places.readingOrder()) {
        Result<MimeAppsList> list = MimeAppsList::load(path);
        if (list)
            lists.append(list.take());
    }
    // Every default is tried before any added association, so an installed default from a system
    // list beats one the user merely added.
    for (const MimeAppsList &list : lists) {
        if (const QString id = firstInstalled(places, list.ids(kDefaults, mimeType)); !id.isEmpty())
            return id;
    }
    QStringList removed;
    for (const MimeAppsList &list : lists) {
        // Accumulates from high priority to low: a removal affects additions of its own list, of
        // later lists and of the cache, but not of lists already passed.
        removed += list.ids(kRemoved, mimeType);
        if (const QString id = firstInstalled(places, list.ids(kAdded, mimeType), removed);
            !id.isEmpty())
            return id;
    }
    // The last resort is the applications that declare the type in their own desktop entries, as
    // gathered by the cache.
    for (const QString &folder : places.applicationFolders()) {
        if (const QString id = firstInstalled(places, cachedIds(folder, mimeType), removed);
            !id.isEmpty())
            return id;
    }
    return {};
}

bool isAssociated(const Places &places, const QString &extension)
{
    const FileType *type = typeOf(extension);
    if (!type || places.executable.isEmpty())
        return false;
    // Being named as the default is not enough: the entry must also start this very executable.
    return defaultApplication(places, type->mimeType) == kDesktopId && ourEntryRuns(places);
}

Message Outcome::line() const
{
    if (!status)
        return Message(msg::AssociationFailed, pattern, status.message());
    if (nowDefault.isEmpty())
        return Message(msg::AssociationNoDefault, pattern);
    return Message(msg::AssociationDefault, pattern,
                   nowDefault == kDesktopId ? QStringLiteral("Quillon") : nowDefault);
}

namespace {

// Puts our id first in the type's default list of each user list that
// decides it (the desktop-specific ones only where they name a default),
// or takes it out of every list of the user's. Only lists that change are
// written.
Status setOurDefault(const Places &places, const FileType &type, bool ours)
{
    Problems problems;
    for (const QString &path : places.desktopMimeAppsLists() + QStringList{places.mimeAppsList()}) {
        const bool generic = path == places.mimeAppsList();
        // Desktop-specific lists are edited but never created; only the general list may be
        // created.
        if (!generic && !QFileInfo::exists(path))
            continue;
        Result<MimeAppsList> loaded = MimeAppsList::load(path);
        if (!loaded) {
            problems.add(loaded.status());
            continue;
        }
        MimeAppsList &list = loaded.value();
        const QStringList defaultsBefore = list.ids(kDefaults, type.mimeType);
        const QStringList addedBefore = list.ids(kAdded, type.mimeType);
        QStringList defaults = defaultsBefore;
        QStringList added = addedBefore;
        // Taken out first, so that prepending cannot leave a duplicate: a;ours becomes ours;a.
        // With ours false this removal is the whole edit.
        defaults.removeAll(kDesktopId);
        added.removeAll(kDesktopId);
        // A desktop's own list is read before the general one, so where it names a default for the
        // type our id must go there too, or it could lose to that default.
        if (ours && (generic || !defaultsBefore.isEmpty()))
            defaults.prepend(kDesktopId);
        if (ours && generic)
            added.append(kDesktopId);
        // The comparison respects order, so our id in second place is still a change.
        if (defaults == defaultsBefore && added == addedBefore)
            continue;
        list.setIds(kDefaults, type.mimeType, defaults);
        list.setIds(kAdded, type.mimeType, added);
        if (const Status s = list.save(); !s)
            problems.add(s);
    }
    return problems.status();
}

// Whether a user list names our id for the type at all.
bool namedByUs(const Places &places, const FileType &type)
{
    for (const QString &path : places.desktopMimeAppsLists() + QStringList{places.mimeAppsList()}) {
        const Result<MimeAppsList> list = MimeAppsList::load(path);
        if (list && (list.value().ids(kDefaults, type.mimeType).contains(kDesktopId) ||
                     list.value().ids(kAdded, type.mimeType).contains(kDesktopId)))
            return true;
    }
    return false;
}

Status writeOrRemove(const QString &path, const QByteArray &bytes, bool wanted)
{
    if (!wanted)
        return removeIfPresent(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return textcodec::writeFileAtomically(path, bytes);
}

} // namespace

QList<Outcome> apply(const Places &places, const QStringList &checked)
{
    QList<const FileType *> on;
    for (const QString &ext : checked) {
        if (const FileType *t = typeOf(ext))
            on << t;
    }
    QStringList types;
    bool ownType = false;
    for (const FileType &t : fileTypes()) {
        if (on.contains(&t)) {
            types << t.mimeType;
            ownType = ownType || t.ownMimeType;
        }
    }
    // The entry first, so that a default never names a missing entry.
    Status files =
        places.executable.isEmpty()
            ? Status::failure(Message(msg::AssociationNoProgram))
            : writeOrRemove(places.desktopFile(), desktopEntry(places.executable, types).toUtf8(),
                            !types.isEmpty());
    // Runs only after the entry succeeded. SVG alone needs no package, as ownType stays false, and
    // a package left from earlier is then removed.
    if (files)
        files = writeOrRemove(places.mimePackage(), mimePackageBytes(), ownType);

    QList<Outcome> out;
    for (const FileType &t : fileTypes()) {
        // Each type starts from the shared result, so a failed entry or package is reported for
        // all of them and no list is edited.
        Outcome o{t.pattern, t.mimeType, files, {}};
        const bool wanted = on.contains(&t);
        if (o.status && (wanted || namedByUs(places, t)))
            o.status = setOurDefault(places, t, wanted);
        out << o;
    }
    // Run once after the files are written, because the tools build their caches from what they
    // find there.
    const Status refreshed = refreshDesktopDatabases(places);
    for (Outcome &o : out) {
        if (o.status && !refreshed)
            o.status = refreshed;
        o.nowDefault = defaultApplication(places, o.mimeType);
    }
    return out;
}

Status refreshDesktopDatabases(const Places &places)
{
    const struct
    {
        const char *tool;
        QString folder;
    } runs[] = {
        {"update-mime-database", places.dataHome + QStringLiteral("/mime")},
        {"update-desktop-database", places.dataHome + QStringLiteral("/applications")},
    };
    Problems problems;
    for (const auto &run : runs) {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(run.tool));
        // Both tools are optional: one not installed, or without a folder to work on, is no
        // failure.
        if (tool.isEmpty() || !QFileInfo(run.folder).isDir())
            continue;
        QProcess p;
        p.start(tool, {run.folder});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            // Ends a tool that ran past the 30 seconds; for one that has already ended it does
            // nothing.
            p.kill();
            problems.add(Status::failure(Message(msg::AssociationToolFailed, run.tool)));
        }
    }
    return problems.status();
}

} // namespace associations
