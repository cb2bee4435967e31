/*
 * Turns a path into loaded data in three stages: resolveOpenPath picks a route by looking at the
 * disk, loadTarget reads everything into a fresh OpenResult, and applyOpenResult copies that
 * result into the live document and hidden-UID list. Between the first two stages
 * unsavedQuestionBefore tells from the route alone which edits would be lost. A failed load leaves
 * the live objects as they were, since applyOpenResult is the one function here that writes them.
 * From a zip archive the menu and the hidden list stay in memory, while DTD files pass through a
 * staging folder. RecentPaths, at the end, keeps the path history, newest first, in the data
 * folder.
 */
#include "persistence/opening.h"

#include "base/cappedfile.h"
#include "base/safename.h"
#include "base/textcodec.h"
#include "base/textops.h"
#include "document/zipsupport.h"
#include "platform/pathresolver.h"
#include "platform/removedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <memory>
#include <zip.h>

namespace opening {

// The order is the priority: a folder holding both 200113dd\Content\matrixmenudata.xml and a bare
// appshelldata.xml opens the former. An entry's index plus one is its probe number, and
// resolveFolder picks out indexes 2 and 5 as hidden-UID files, so inserting or moving an entry
// shifts both.
const QStringList kFolderProbes = {
    QStringLiteral("200113dd\\Content\\matrixmenudata.xml"),
    QStringLiteral("101F4CD2\\content\\appshelldata.xml"),
    QStringLiteral("10202be9\\101f8847.txt"),
    QStringLiteral("appshelldata.xml"),
    QStringLiteral("matrixmenudata.xml"),
    QStringLiteral("101f8847.txt"),
    QStringLiteral("content\\matrixmenudata.xml"),
    QStringLiteral("content\\appshelldata.xml"),
};

namespace {

// The picture probes go on after the eight entries of kFolderProbes, numbered 1 to 8; a longer
// list would collide with these two.
const int kProbeSvg = 9;
const int kProbePng = 10;
// A reference instead of a copy, so nothing is read from the string during static initialisation,
// when a static of another translation unit may not be constructed yet.
const QString &kHiddenName = HiddenUidList::kFileName;
const QString kDtdScratchName = QStringLiteral("loc_tmp.dtd");

bool hasSuffix(const QString &name, QStringView suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

// "*.svg?" of the old wildcard: ".svg" itself or ".svg" and one more character.
bool isSvgName(const QString &name)
{
    // "icon.svgb" loses its last character and then matches; "icon.svgbz" does not, because just
    // one extra character is allowed.
    return hasSuffix(name, u".svg") || (name.size() > 4 && hasSuffix(name.chopped(1), u".svg"));
}

QString withoutTrailingSeparators(QString path)
{
    // The size test keeps the root "/" from shrinking to an empty path.
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(QDir::separator())))
        path.chop(1);
    return path;
}

// The folder named Private (any case) closest to the end of path, cut
// after its name; empty when none. The closest one is the phone's own: an
// outer one is a user's folder (~/Private is common on Linux desktops).
QString nearestPrivateFolder(const QString &path)
{
    // The conversion swaps characters one for one, so positions found in p are valid in path too,
    // and the result keeps the caller's own separators.
    const QString p = QDir::fromNativeSeparators(path);
    qsizetype end = p.size();
    // Walks the path piece by piece from the end. For "/a/Private/b" the first piece is "b" (11 to
    // 12), then end becomes 10 and the piece from 3 to 10 matches, which returns "/a/Private". A
    // path ending in a separator starts with an empty piece, which matches nothing.
    while (end > 0) {
        const qsizetype slash = p.lastIndexOf(u'/', end - 1);
        const qsizetype start = slash + 1;
        if (QStringView(p).mid(start, end - start).compare(u"private", Qt::CaseInsensitive) == 0)
            return path.left(end);
        if (slash < 0)
            break;
        end = slash;
    }
    return {};
}

QString firstFileMatching(const QString &folder, bool (*matches)(const QString &))
{
    for (const QString &name : platform::sortedEntryNames(folder, platform::EntryType::File)) {
        if (matches(name))
            return platform::joinPath(folder, name);
    }
    return {};
}

bool isPngName(const QString &name)
{
    return hasSuffix(name, u".png");
}

void resolveFolder(OpenTarget &t)
{
    const QString d = withoutTrailingSeparators(t.path);
    QString base;
    // A Private folder inside a ROFS folder is preferred to one directly in d; the first that
    // exists wins and the others are not looked at.
    for (const QString &rofs : {QStringLiteral("ROFS\\Private"), QStringLiteral("ROFS1\\Private"),
                                QStringLiteral("ROFS2\\Private"), QStringLiteral("Private")}) {
        base = platform::resolvePath(d, rofs, platform::EntryType::Folder);
        if (!base.isEmpty())
            break;
    }
    // The chosen folder may lie inside Private: for ".../Private/200113dd" the base steps up to
    // ".../Private", where the first probe can find the menu again. With no Private folder below
    // or above, the chosen folder itself is the base, which is when the bare file names among the
    // probes are useful.
    if (base.isEmpty())
        base = nearestPrivateFolder(d);
    if (base.isEmpty())
        base = d;
    t.baseFolder = base;

    for (int i = 0; i < kFolderProbes.size(); ++i) {
        const QString found =
            platform::resolvePath(base, kFolderProbes.at(i), platform::EntryType::File);
        if (!found.isEmpty()) {
            t.probe = i + 1;
            t.file = found;
            // Probes 3 and 6 are the hidden-UID file.
            t.route = (i == 2 || i == 5) ? OpenRoute::FolderHiddenOnly : OpenRoute::FolderMenu;
            return;
        }
    }
    // Pictures are looked for after all the menu and hidden-UID probes have failed, so a folder
    // with a menu and icons opens as a menu. SVG names are tried before PNG names.
    const std::pair<int, bool (*)(const QString &)> pictures[] = {{kProbeSvg, isSvgName},
                                                                  {kProbePng, isPngName}};
    for (const auto &[probe, matches] : pictures) {
        if (!firstFileMatching(base, matches).isEmpty()) {
            t.probe = probe;
            // The file field holds the folder here, not the picture that matched; the picture's
            // name serves just to prove that there is one.
            t.file = base;
            t.route = OpenRoute::IconFolder;
            return;
        }
    }
    t.route = OpenRoute::NothingFound;
}

HiddenUidList::Kind kindOf(MenuDialect dialect)
{
    return dialect == MenuDialect::Matrix ? HiddenUidList::Kind::Matrix
                                          : HiddenUidList::Kind::Appshell;
}

// ---- zip -------------------------------------------------------------------

using zipsupport::zipErrorText;

enum class EntryKind { Other, Menu, Hidden, Dtd };

// Goes by the last piece of the entry's name, so a menu or hidden-UID file counts in whichever
// folder of the archive it lies.
EntryKind kindOfEntry(const QString &bareName)
{
    if (bareName.compare(u"matrixmenudata.xml", Qt::CaseInsensitive) == 0 ||
        bareName.compare(u"appshelldata.xml", Qt::CaseInsensitive) == 0)
        return EntryKind::Menu;
    if (bareName.compare(kHiddenName, Qt::CaseInsensitive) == 0)
        return EntryKind::Hidden;
    if (hasSuffix(bareName, u".dtd"))
        return EntryKind::Dtd;
    return EntryKind::Other;
}

// Absolute names (a leading separator or a drive) and ".." pieces are what
// an archive uses to reach outside the folder it is unpacked into.
bool isUnsafeEntryName(const QString &name)
{
    return !safename::isSafeRelativePath(name);
}

// Reads one entry into memory, refusing it when it declares or inflates to
// more than cap bytes, declares a compression ratio above the limit or
// inflates to another size than it declares.
Result<QByteArray> readEntry(zip_t *zip, zip_uint64_t index, const QString &name, qint64 cap,
                             double maxRatio)
{
    using R = Result<QByteArray>;
    zipsupport::EntryRead read = zipsupport::readEntry(zip, index, {cap, maxRatio});
    // Two of the problems fill this inner message and leave the switch, to be wrapped with the
    // entry's name at the end; the others return a message that already names the entry.
    Message error;
    switch (read.problem) {
    case zipsupport::EntryProblem::None:
        return std::move(read.bytes);
    case zipsupport::EntryProblem::DeclaredTooBig:
        return R::failure(Message(msg::OpenZipEntryTooLarge, name, read.declaredSize, cap));
    case zipsupport::EntryProblem::TooCompressed:
        return R::failure(Message(msg::OpenZipBomb, name, QString::number(maxRatio)));
    case zipsupport::EntryProblem::InflatesTooBig:
        error = Message(msg::OpenUnpacksTooMuch, cap);
        break;
    case zipsupport::EntryProblem::WrongSize:
        error = Message(msg::OpenUnpacksWrongSize, read.declaredSize);
        break;
    case zipsupport::EntryProblem::Unreadable:
        return R::failure(Message(msg::OpenZipEntryReadFailed, name, read.reason));
    }
    return R::failure(Message(msg::OpenZipEntryUnreadable, name, error));
}

} // namespace

// ---- targets ---------------------------------------------------------------

bool OpenTarget::isFolder() const
{
    // NothingFound counts as a folder because resolveFolder is what sets it: the path was a
    // folder, just without anything to open.
    switch (route) {
    case OpenRoute::FolderMenu:
    case OpenRoute::FolderHiddenOnly:
    case OpenRoute::IconFolder:
    case OpenRoute::NothingFound:
        return true;
    default:
        return false;
    }
}

bool OpenTarget::resolved() const
{
    // The folder routes that found something, so isFolder() without NothingFound. File routes give
    // false, even when the file exists.
    return route == OpenRoute::FolderMenu || route == OpenRoute::FolderHiddenOnly ||
           route == OpenRoute::IconFolder;
}

bool OpenTarget::replacesMenu() const
{
    // An archive counts before its contents are known, although it may turn out to hold just a
    // hidden-UID list or DTD files.
    return route == OpenRoute::MenuFile || route == OpenRoute::FolderMenu ||
           route == OpenRoute::ZipArchive;
}

bool OpenTarget::replacesHiddenText() const
{
    // Opening a menu also brings a hidden list, from a companion file, the archive or the
    // template, so edits to the current list are at stake on those routes too.
    return replacesMenu() || route == OpenRoute::HiddenUidFile ||
           route == OpenRoute::FolderHiddenOnly;
}

UnsavedQuestion unsavedQuestionBefore(const OpenTarget &target, const MenuDocument &document,
                                      const HiddenUidList &hidden)
{
    // One question covers both the menu and the hidden list, since this route can replace both. On
    // the hidden-only routes below, a modified menu is not asked about because it stays open.
    if (target.replacesMenu())
        return document.modified() || hidden.hasUnsavedEdits() ? UnsavedQuestion::Menu
                                                               : UnsavedQuestion::None;
    if (target.replacesHiddenText() && hidden.hasUnsavedEdits())
        return UnsavedQuestion::HiddenUids;
    return UnsavedQuestion::None;
}

OpenTarget resolveOpenPath(const QString &path)
{
    // An empty path, one that does not exist and one that is neither a folder nor a regular file
    // all keep the default route, Missing; loadTarget later works out which message fits.
    OpenTarget t;
    t.path = path;
    if (path.isEmpty())
        return t;
    const QFileInfo fi(path);
    if (fi.isDir()) {
        resolveFolder(t);
        return t;
    }
    if (!fi.isFile())
        return t; // Missing
    t.file = path;
    // The suffix is what follows the last dot, so "menu.old.zip" is a zip. A name with an unlisted
    // suffix, or with none, is tried as a menu, and the load itself decides whether that works.
    const QString suffix = fi.suffix();
    auto is = [&](const char *s) {
        return suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    };
    if (is("txt"))
        t.route = OpenRoute::HiddenUidFile;
    else if (is("mif"))
        t.route = OpenRoute::MifFile;
    else if (is("zip"))
        t.route = OpenRoute::ZipArchive;
    else if (is("svg") || is("svgb") || is("nvg") || is("png"))
        t.route = OpenRoute::IconPicture;
    else
        t.route = OpenRoute::MenuFile;
    return t;
}

// ---- hidden-UID companion --------------------------------------------------

HiddenCompanion loadHiddenCompanion(const QString &menuPath, MenuDialect dialect)
{
    HiddenCompanion c;
    // With the origin left Unchanged, applyOpenResult keeps the hidden list that is already open.
    if (menuPath == HiddenUidList::templatePathText())
        return c; // Unchanged

    // Three places are tried in turn: 10202be9 in the nearest Private folder, the menu's own
    // folder, then 10202be9 below that folder. For /x/Private/200113dd/Content/matrixmenudata.xml
    // the first is /x/Private/10202be9/101F8847.txt.
    const QString folder = QFileInfo(menuPath).path();
    QString found;
    const QString privateFolder = nearestPrivateFolder(folder);
    if (!privateFolder.isEmpty())
        found = platform::resolvePath(privateFolder, QStringLiteral("10202be9\\101F8847.txt"),
                                      platform::EntryType::File);
    if (found.isEmpty())
        found = platform::resolvePath(folder, kHiddenName, platform::EntryType::File);
    if (found.isEmpty())
        found = platform::resolvePath(folder, QStringLiteral("10202be9\\101F8847.txt"),
                                      platform::EntryType::File);

    // A file that is found but cannot be read still ends with the template: foundPath and error
    // then tell what happened, and chooseByHandDue is set just when no file was found at all.
    if (!found.isEmpty()) {
        c.foundPath = found;
        const Status read = c.list.loadFile(found);
        if (read) {
            c.origin = HiddenCompanion::Origin::File;
            return c;
        }
        c.error = read.message();
    } else {
        c.chooseByHandDue = true;
    }
    c.origin = HiddenCompanion::Origin::Template;
    c.list.loadTemplate(kindOf(dialect));
    return c;
}

// ---- zip import ------------------------------------------------------------

QString dtdLanguageCode(const QString &entryName)
{
    QString name = entryName;
    name.replace(u'\\', u'/');
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    // The archive's root counts as a separator: "01/x.dtd" is language 01.
    const QString folder = u'/' + name.left(slash + 1);
    // Two characters when the folder's name is two long, else three.
    const int length = (folder.size() >= 4 && folder[folder.size() - 4] == u'/') ? 2 : 3;
    // The folder "/1/" has three characters and would need four for a three-digit code, so it has
    // no language.
    if (folder.size() < length + 1)
        return {};
    // The code ends just before the closing slash. "res/01/x.dtd" gives "/res/01/" and the code
    // "01"; "lang123/x.dtd" gives "/lang123/" and its last three characters, "123".
    const QString code = folder.mid(folder.size() - 1 - length, length);
    // This also rejects a slice that runs across a separator: "a/1/x.dtd" yields "a/1", which is
    // no number.
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            return {};
    }
    return code;
}

Result<ZipContents> readZipArchive(const QString &archivePath, const QString &tempFolder,
                                   const ZipLimits &limits)
{
    using R = Result<ZipContents>;
    const QString shown = QDir::toNativeSeparators(archivePath);
    int code = 0;
    const zipsupport::ReadArchive zip(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!zip)
        return R::failure(Message(msg::OpenZipBroken, shown, zipErrorText(code)));

    ZipContents out;
    // Created with the first DTD entry. QTemporaryDir deletes its folder when destroyed, so an
    // early return below also removes the files staged so far.
    std::unique_ptr<QTemporaryDir> staging;
    QHash<QString, QString> stagedByCode; // language code -> staged file
    // Needed beside the hash because QHash has no stable order; this list sets the order of
    // dtdPaths and dtdCodes.
    QStringList codes;                    // in order of first appearance

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // libzip marks in valid which fields it filled, so the name is used only when its bit is
        // set. ZIP_FL_ENC_GUESS has libzip deliver the name as UTF-8, which the conversion below
        // relies on.
        if (zip_stat_index(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !st.name)
            return R::failure(
                Message(msg::OpenZipDamaged, shown, QString::fromUtf8(zip_strerror(zip.get()))));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/') || name.endsWith(u'\\'))
            continue; // a folder
        const QStringList pieces = platform::pathSegments(name);
        const QString bare = pieces.isEmpty() ? QString() : pieces.last();
        const EntryKind kind = kindOfEntry(bare);
        // Sorted out before the name check, so unrelated entries are passed over without a
        // message, whatever they are called.
        if (kind == EntryKind::Other)
            continue;
        // A refused name is reported and the import goes on, whereas an entry that fails to read
        // ends the import.
        if (isUnsafeEntryName(name)) {
            out.skipped << Message(msg::OpenZipSkippedOutside, name);
            continue;
        }
        QString language;
        if (kind == EntryKind::Dtd) {
            // Without a temporary folder there is nowhere to put DTD files, so they are left out
            // without a message; past this point tempFolder is not empty for a DTD.
            if (tempFolder.isEmpty())
                continue;
            language = dtdLanguageCode(name);
            if (language.isEmpty()) {
                out.skipped << Message(msg::OpenZipSkippedLanguage, name);
                continue;
            }
        }
        const qint64 cap = kind == EntryKind::Menu     ? limits.menuBytes
                           : kind == EntryKind::Hidden ? limits.hiddenBytes
                                                       : limits.dtdBytes;
        Result<QByteArray> bytes =
            readEntry(zip.get(), zip_uint64_t(i), name, cap, limits.maxRatio);
        // One bad entry fails the whole archive. No language folder has been touched by then.
        if (!bytes)
            return R::failure(bytes.status());

        // When an archive holds several menus or hidden-UID files, the one with the highest entry
        // index wins, as each overwrites the name and bytes of the one before.
        switch (kind) {
        case EntryKind::Menu:
            out.hasMenu = true;
            out.menuEntry = name;
            out.menuBytes = bytes.take();
            break;
        case EntryKind::Hidden:
            out.hasHidden = true;
            out.hiddenEntry = name;
            out.hiddenBytes = bytes.take();
            break;
        case EntryKind::Dtd: {
            if (!staging) {
                // QTemporaryDir does not create missing parent folders, so tempFolder has to exist
                // first. If mkpath fails, isValid() below catches it.
                QDir().mkpath(tempFolder);
                staging = std::make_unique<QTemporaryDir>(
                    platform::joinPath(tempFolder, QStringLiteral("zipimport-XXXXXX")));
                if (!staging->isValid())
                    return R::failure(Message(msg::OpenTempFolderFailed,
                                              QDir::toNativeSeparators(tempFolder),
                                              staging->errorString()));
            }
            // A later entry of the same language replaces the earlier one.
            const QString staged = staging->filePath(QString::number(i) + QStringLiteral(".dtd"));
            if (Status written = textcodec::writeFileAtomically(staged, bytes.value()); !written)
                return R::failure(written);
            // A repeated language keeps its first place but takes the later file: entries
            // 01/a.dtd, 02/b.dtd, 01/c.dtd give the codes 01, 02, with 01 pointing at the staged
            // copy of c.dtd. Naming staged files by entry index keeps these copies apart.
            if (!stagedByCode.contains(language))
                codes << language;
            stagedByCode.insert(language, staged);
            break;
        }
        case EntryKind::Other:
            break;
        }
    }

    // The whole archive read well: only now replace the scratch DTD files.
    for (const QString &language : codes) {
        const QString folder = platform::joinPath(tempFolder, language);
        const QString target = platform::joinPath(folder, kDtdScratchName);
        if (!QDir().mkpath(folder) || !isInsideRoots(target, {tempFolder}))
            return R::failure(Message(msg::OpenFolderFailedDot, QDir::toNativeSeparators(folder)));
        // QFile::rename does not overwrite, so an older file has to go first. The result of remove
        // is not needed: usually there is no such file, and one that stays makes the rename fail.
        QFile::remove(target);
        if (!QFile::rename(stagedByCode.value(language), target))
            return R::failure(Message(msg::OpenWriteFailedDot, QDir::toNativeSeparators(target)));
        // Both lists grow together, so the same index in each means the same language.
        out.dtdPaths << target;
        out.dtdCodes << language;
    }
    // An archive without a usable entry is still a success here; loadTarget turns the empty
    // contents into a failure.
    return out;
}

// ---- opening ---------------------------------------------------------------

OpenResult loadTarget(const OpenTarget &target, const OpenOptions &options)
{
    OpenResult r;
    r.target = target;
    // The path as given is recorded before the route is followed, so a failed open reports it as
    // well.
    r.historyPaths << target.path;
    r.pathBoxText = target.path;

    // Shared by the two routes that read a menu from disk. A fixed dialect must be set before the
    // read; the dialect is asked for again afterwards, because it decides which template the
    // companion falls back to. A failure returns before the companion is looked for.
    auto loadMenu = [&](const QString &file) -> bool {
        if (options.fixedDialect)
            r.menu.setMatrixDialect(options.dialect == MenuDialect::Matrix);
        if (const Status s = r.menu.loadFile(file, !options.fixedDialect); !s) {
            r.status = s;
            return false;
        }
        r.hasMenu = true;
        r.hidden = loadHiddenCompanion(file, r.menu.dialect());
        if (!r.hidden.error.isEmpty())
            r.messages << r.hidden.error;
        r.hiddenChanged = false;
        return true;
    };
    // The origin is set only after a successful read, so until then the result still says that the
    // hidden list is unchanged.
    auto loadHiddenFile = [&](const QString &file) -> bool {
        if (const Status s = r.hidden.list.loadFile(file); !s) {
            r.status = s;
            return false;
        }
        r.hidden.origin = HiddenCompanion::Origin::File;
        r.hidden.foundPath = file;
        r.hiddenChanged.reset(); // reading the file alone leaves the flag as it was
        r.showHiddenEditor = true;
        return true;
    };

    switch (target.route) {
    case OpenRoute::Missing: {
        // The reason a shell user can act on; the editor then offers its
        // open window.
        const QFileInfo fi(target.path);
        const QString shown = QDir::toNativeSeparators(target.path);
        r.status = Status::failure(target.path.isEmpty() ? Message(msg::OpenNoFileChosen)
                                   : fi.exists()         ? Message(msg::NotARegularFile, shown)
                                                         : Message(msg::FileNotFound, shown));
        r.offerOpenWindow = true;
        break;
    }
    case OpenRoute::NothingFound:
        r.status = Status::failure(Message(msg::OpenNothingFound));
        break;
    case OpenRoute::MenuFile:
        loadMenu(target.file);
        break;
    case OpenRoute::FolderMenu:
        r.pathBoxText = target.file;
        // The history gets both the folder the user gave and the menu found in it, while
        // FolderHiddenOnly records just the folder.
        r.historyPaths << target.file;
        // The returned bool can be ignored, since loadMenu has already put a failure into
        // r.status.
        loadMenu(target.file);
        break;
    case OpenRoute::HiddenUidFile:
        loadHiddenFile(target.file);
        break;
    case OpenRoute::FolderHiddenOnly:
        r.pathBoxText = target.file;
        if (loadHiddenFile(target.file))
            r.messages << Message(msg::OpenOnlyHiddenFile);
        break;
    // Nothing is read for a single picture or a mif file; the caller learns the route and the path
    // from r.target.
    case OpenRoute::MifFile:
    case OpenRoute::IconPicture:
        break;
    case OpenRoute::IconFolder:
        r.pathBoxText = target.baseFolder;
        break;
    case OpenRoute::ZipArchive: {
        Result<ZipContents> zip =
            readZipArchive(target.file, options.tempFolder, options.zipLimits);
        if (!zip) {
            r.status = zip.status();
            break;
        }
        const ZipContents &z = zip.value();
        // Passed on before the emptiness check, so a user whose archive yields nothing still sees
        // which entries were skipped and why.
        r.messages << z.skipped;
        if (!z.hasMenu && !z.hasHidden && z.dtdPaths.isEmpty()) {
            r.status = Status::failure(Message(msg::OpenNothingFound));
            break;
        }
        // Set even when the archive holds no DTD file; both lists are then empty.
        r.replacesDtdList = true;
        r.dtdPaths = z.dtdPaths;
        r.dtdCodes = z.dtdCodes;
        if (z.hasMenu) {
            if (options.fixedDialect)
                r.menu.setMatrixDialect(options.dialect == MenuDialect::Matrix);
            // The check gets the entry's name, while loadBytes below gets the archive's path as
            // the path of the document.
            if (Status text = MenuDocument::checkText(z.menuBytes, z.menuEntry); !text) {
                r.status = text;
                break;
            }
            r.menu.loadBytes(z.menuBytes, target.path, !options.fixedDialect);
            r.hasMenu = true;
        }
        // An archive with a hidden list but no menu leaves hasMenu false, so applyOpenResult
        // replaces the list and keeps the open menu. With DTD files alone, neither is replaced.
        if (z.hasHidden) {
            r.hidden.origin = HiddenCompanion::Origin::Archive;
            if (const Status s = r.hidden.list.loadByteForm(z.hiddenBytes, target.path); !s) {
                r.status = s;
                break;
            }
            r.hiddenChanged = true;
        } else if (z.hasMenu) {
            // Without this the previous document's list would ride along
            // into this archive's next save.
            r.hidden.origin = HiddenCompanion::Origin::Template;
            r.hidden.list.loadTemplate(kindOf(r.menu.dialect()));
            r.hidden.chooseByHandDue = true;
            r.hiddenChanged = false;
        }
        break;
    }
    }
    return r;
}

OpenResult resolveAndLoad(const QString &path, const OpenOptions &options)
{
    // Asks nothing about unsaved edits. A caller that must ask calls resolveOpenPath,
    // unsavedQuestionBefore and loadTarget one after the other.
    return loadTarget(resolveOpenPath(path), options);
}

void applyOpenResult(const OpenResult &result, MenuDocument &document, HiddenUidList &hidden)
{
    // A result can be half filled: an archive whose menu loads but whose hidden list fails has
    // hasMenu set and a failed status. Nothing of it is taken over.
    if (!result.status)
        return;
    if (result.hasMenu) {
        document = result.menu;
        document.setModified(false);
    }
    if (result.hidden.origin != HiddenCompanion::Origin::Unchanged) {
        // Has to be read before the assignment below replaces the list. It is used when
        // hiddenChanged is empty, as after opening a hidden-UID file alone; a menu from disk sets
        // the flag to false and a list from an archive to true.
        const bool wasChanged = hidden.isChanged();
        hidden = result.hidden.list;
        hidden.setChanged(result.hiddenChanged.value_or(wasChanged));
    }
}

} // namespace opening

// ---- history ---------------------------------------------------------------

const QString RecentPaths::kFileName = QStringLiteral("hstr.txt");

void RecentPaths::load()
{
    // Cleared first, so a missing data folder or an unreadable file leaves an empty history and
    // not the old one.
    m_items.clear();
    if (m_dataFolder.isEmpty())
        return;
    Result<QStringList> lines =
        textcodec::readTextLines(platform::joinPath(m_dataFolder, kFileName));
    if (lines)
        m_items = lines.take();
}

Status RecentPaths::addPath(const QString &path)
{
    // The comparison is exact, so "/a/b" and "/a/b/" are two entries. Adding C to A, B, C moves it
    // and gives C, A, B; a new path goes in front, and a blank one is not added.
    const qsizetype at = m_items.indexOf(path);
    if (at >= 0)
        m_items.move(at, 0);
    else if (!text::trimmed(path).isEmpty())
        m_items.prepend(path);
    // A loop, because load() takes over every line of the file and may leave the list more than
    // one entry too long.
    while (m_items.size() > kMaxEntries)
        m_items.removeLast();
    // Without a data folder the history still works in memory, and that counts as success.
    if (m_items.isEmpty() || m_dataFolder.isEmpty())
        return Status::success();
    return textcodec::writeTextLines(platform::joinPath(m_dataFolder, kFileName), m_items);
}
