/*
 * Makes the program a handler for its file types for one user, undoes that, and tells whether it
 * holds. Three files under the folders in Places carry the state: the desktop entry that starts
 * the program, a MIME package for its own types, and mimeapps.list, which other programs share.
 * associate() writes the first two before the list names the entry, and unassociate() saves the
 * list before it removes them, so a step that fails does not leave the list naming an entry just
 * removed or not yet written. refreshDesktopDatabases() is a separate call, for use after a
 * change.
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
constexpr qint64 kMaxListBytes = 1024 * 1024;

// mimeapps.list edited line by line, so that every entry of other programs,
// comments and the order stay as the user and the desktop wrote them.
class MimeAppsList
{
public:
    // A missing file counts as an empty list, since a user may have no associations yet. A file
    // that cannot be read is a failure instead, so that a later save() does not replace its
    // entries with ours alone.
    static Result<MimeAppsList> load(const QString &path)
    {
        MimeAppsList list;
        list.m_path = path;
        if (!QFileInfo::exists(path))
            return list;
        Result<QByteArray> bytes = cappedfile::readFileResult(path, kMaxListBytes);
        if (!bytes)
            return Result<MimeAppsList>::failure(bytes.error());
        list.m_lines = textcodec::splitLines(QString::fromUtf8(bytes.value()));
        return list;
    }

    QStringList ids(const QString &section, const QString &key) const
    {
        const qsizetype at = find(section, key);
        if (at < 0)
            return {};
        const QString value = m_lines.at(at).mid(m_lines.at(at).indexOf(QLatin1Char('=')) + 1);
        // Skipping empty parts absorbs the closing semicolon: "a.desktop;b.desktop;" gives two
        // ids, not three.
        return value.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }

    // Changes the lines in memory only; save() writes them. An empty id list removes the key's
    // line, an existing line is replaced where it stands, and a new one goes to the end of its
    // section, which is created when absent.
    void setIds(const QString &section, const QString &key, const QStringList &ids)
    {
        const qsizetype at = find(section, key);
        if (ids.isEmpty()) {
            if (at >= 0)
                m_lines.removeAt(at);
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
        // Finds the end of the section, then steps back over its trailing blank lines so that the
        // gap before the next header stays. With "[S]", "a=1;", "", "[T]", end runs to 3, returns
        // to 2, and the new line lands right below "a=1;".
        qsizetype end = header + 1;
        while (end < m_lines.size() && !m_lines.at(end).startsWith(QLatin1Char('[')))
            ++end;
        while (end > header + 1 && m_lines.at(end - 1).trimmed().isEmpty())
            --end;
        m_lines.insert(end, line);
    }

    Status save() const
    {
        // The configuration folder may not exist yet for a new user. A failure to create it shows
        // up as a failure of the write below.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        return textcodec::writeFileAtomically(
            m_path, (m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

private:
    // Returns the index of the first line with this key inside the section, or -1. The section
    // must be tracked because the same MIME type can be a key in both sections used here.
    qsizetype find(const QString &section, const QString &key) const
    {
        bool inSection = false;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QString line = m_lines.at(i).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
                continue;
            }
            // Looking for eq > 0 passes over lines without "=" and lines with nothing before it.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (inSection && eq > 0 && line.left(eq).trimmed() == key)
                return i;
        }
        return -1;
    }

    QString m_path;
    QStringList m_lines;
};

QString desktopEntry(const QString &executable)
{
    QStringList types;
    for (const FileType &t : fileTypes())
        types.append(t.mimeType);
    // Both values go into a single arg() call, which replaces the markers in one pass. Chained
    // calls would search the inserted command too, where a path with "%2" in it could be taken for
    // the second marker.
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

// Compares whole lines with the Exec line that desktopEntry() would write now. An entry left from
// another location of the executable therefore does not count as ours.
bool ourEntryRuns(const Places &places)
{
    Result<QByteArray> bytes = cappedfile::readFileResult(places.desktopFile(), kMaxListBytes);
    if (!bytes)
        return false;
    const QString wanted = QStringLiteral("Exec=") + execLine(places.executable);
    return textcodec::splitLines(QString::fromUtf8(bytes.value())).contains(wanted);
}

Status removeIfPresent(const QString &path)
{
    // A file that is already gone is a success, so removing an association twice does not fail.
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return Status::success();
    return Status::failure(QStringLiteral("cannot remove %1").arg(path));
}

} // namespace

// The list is built once and lives until the program ends, which keeps the pointers handed out by
// typeOf() valid. image/svg+xml is a standard type, so its flag is false and associate() writes no
// package for it.
const QList<FileType> &fileTypes()
{
    static const QList<FileType> types = {
        {QStringLiteral("*.MIF"), QStringLiteral(".mif"), QStringLiteral("image/x-symbian-mif"),
         true},
        {QStringLiteral("*.svgb"), QStringLiteral(".svgb"), QStringLiteral("image/x-symbian-svgb"),
         true},
        {QStringLiteral("*.svg"), QStringLiteral(".svg"), QStringLiteral("image/svg+xml"), false},
    };
    return types;
}

// Takes the extension in either letter case and with or without the dot: "MIF" becomes ".mif" and
// is found. Returns null for an unknown one, which callers must check.
const FileType *typeOf(const QString &extension)
{
    QString ext = extension.toLower();
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    for (const FileType &t : fileTypes()) {
        if (t.extension == ext)
            return &t;
    }
    return nullptr;
}

namespace {

// The start of a change: the type of the extension and the user's list,
// or the failure in out.
std::optional<MimeAppsList> beginChange(const Places &places, const QString &extension,
                                        const FileType *&type, Outcome &out)
{
    // Set before the checks, so the outcome names the file type even when the change fails.
    // Callers may use type only when a list is returned, since it can be null otherwise.
    type = typeOf(extension);
    out.pattern = type ? type->pattern : extension;
    if (!type || places.executable.isEmpty()) {
        out.status = Status::failure(QStringLiteral("unknown file type %1").arg(extension));
        return std::nullopt;
    }
    Result<MimeAppsList> loaded = MimeAppsList::load(places.mimeAppsList());
    if (!loaded) {
        out.status = Status::failure(loaded.error());
        return std::nullopt;
    }
    return loaded.value();
}

} // namespace

Places Places::forUser(const QString &executable)
{
    Places p;
    p.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG base directory rules require absolute paths, so a relative value is treated like an
    // unset one and the default folder is used.
    if (p.dataHome.isEmpty() || QDir::isRelativePath(p.dataHome))
        p.dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    p.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (p.configHome.isEmpty() || QDir::isRelativePath(p.configHome))
        p.configHome = QDir::homePath() + QStringLiteral("/.config");
    p.executable = QFileInfo(executable).absoluteFilePath();
    return p;
}

QString Places::desktopFile() const
{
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

// Builds the value of the Exec key: the path in double quotes, then %f for one file. "/opt/a$b"
// becomes "/opt/a\\$b" with two backslashes, and "%" is doubled because a single one would start a
// field code. The %f stays outside the quotes, where field codes are allowed.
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
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

// True only when our id comes first among the defaults and the desktop entry starts this very
// executable. A list that cannot be read gives false, not an error.
bool isAssociated(const Places &places, const QString &extension)
{
    const FileType *type = typeOf(extension);
    if (!type || places.executable.isEmpty())
        return false;
    const Result<MimeAppsList> list = MimeAppsList::load(places.mimeAppsList());
    if (!list)
        return false;
    const QStringList defaults = list.value().ids(kDefaults, type->mimeType);
    return !defaults.isEmpty() && defaults.first() == kDesktopId && ourEntryRuns(places);
}

Outcome associate(const Places &places, const QString &extension)
{
    Outcome out;
    const FileType *type = nullptr;
    std::optional<MimeAppsList> list = beginChange(places, extension, type, out);
    if (!list)
        return out;
    QDir().mkpath(QFileInfo(places.desktopFile()).absolutePath());
    // Written afresh on each call, so an entry pointing to an earlier location of the executable
    // is corrected here.
    out.status = textcodec::writeFileAtomically(places.desktopFile(),
                                                desktopEntry(places.executable).toUtf8());
    if (out.status && type->ownMimeType) {
        QDir().mkpath(QFileInfo(places.mimePackage()).absolutePath());
        out.status = textcodec::writeFileAtomically(places.mimePackage(), mimePackageBytes());
    }
    // Leaves before the list is touched: mimeapps.list must not name an entry whose files were not
    // written.
    if (!out.status)
        return out;
    QStringList added = list->ids(kAdded, type->mimeType);
    if (!added.contains(kDesktopId))
        added.append(kDesktopId);
    list->setIds(kAdded, type->mimeType, added);
    // The default is taken only when it is free or already ours. If "viewer.desktop" leads the
    // list, it stays the default, our id is recorded under the added associations alone, and the
    // note carries "viewer.desktop" to the caller.
    const QStringList defaults = list->ids(kDefaults, type->mimeType);
    if (defaults.isEmpty() || defaults.first() == kDesktopId)
        list->setIds(kDefaults, type->mimeType, {kDesktopId});
    else
        out.note = defaults.first();
    out.status = list->save();
    return out;
}

Outcome unassociate(const Places &places, const QString &extension)
{
    Outcome out;
    const FileType *type = nullptr;
    std::optional<MimeAppsList> loaded = beginChange(places, extension, type, out);
    if (!loaded)
        return out;
    MimeAppsList &list = *loaded;
    QStringList defaults = list.ids(kDefaults, type->mimeType);
    QStringList added = list.ids(kAdded, type->mimeType);
    // Only our id is taken out; ids of other programs keep their places. If none remain, setIds()
    // drops the whole line.
    defaults.removeAll(kDesktopId);
    added.removeAll(kDesktopId);
    list.setIds(kDefaults, type->mimeType, defaults);
    list.setIds(kAdded, type->mimeType, added);
    out.status = list.save();
    // With the list unsaved, the file on disk may still name our entry, so the entry and the
    // package must stay.
    if (!out.status)
        return out;

    // The two files serve all types together, so they may go only when nothing needs them. With
    // .mif and .svg associated, removing .mif leaves anyLeft true through .svg but ownTypeLeft
    // false: the package is removed and the desktop entry stays.
    bool anyLeft = false;
    bool ownTypeLeft = false;
    for (const FileType &t : fileTypes()) {
        if (list.ids(kAdded, t.mimeType).contains(kDesktopId) ||
            list.ids(kDefaults, t.mimeType).contains(kDesktopId)) {
            anyLeft = true;
            ownTypeLeft = ownTypeLeft || t.ownMimeType;
        }
    }
    if (!ownTypeLeft)
        out.status = removeIfPresent(places.mimePackage());
    if (out.status && !anyLeft)
        out.status = removeIfPresent(places.desktopFile());
    return out;
}

// Runs each tool in turn and blocks the calling thread for up to 30 seconds per tool, so it does
// not suit a thread that must stay responsive. A failure of the first does not keep the second
// from running; the messages are joined, one per line.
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
    QStringList problems;
    for (const auto &run : runs) {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(run.tool));
        // A desktop without the tool, or a user without the folder, has nothing to refresh; this
        // is not reported as a problem.
        if (tool.isEmpty() || !QFileInfo(run.folder).isDir())
            continue;
        QProcess p;
        p.start(tool, {run.folder});
        // waitForFinished() also returns false when the tool could not be started, so that case is
        // reported like a timeout, a crash or a nonzero exit code. kill() matters for the timeout,
        // where the tool is still running.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            p.kill();
            problems.append(QStringLiteral("%1 failed").arg(QString::fromLatin1(run.tool)));
        }
    }
    return problems.isEmpty() ? Status::success() : Status::failure(problems.join(u'\n'));
}

} // namespace associations
