/*
 * Keeps the icons of a MIF as loose files in a folder, where they can be listed, added, replaced
 * and converted, then packed into a MIF again. The functions share no variables: the folder on
 * disk is the state, and each call reads it afresh. Packing lists the folder, hands the files to a
 * MifWriter in sorted order, optionally swaps SVG sources for SVGB copies in a temporary folder,
 * and writes the target last. Choosing an icon is a separate path, which works out the names a
 * menu uses for a finished pack and copies that pack into a staging folder.
 */
#include "mif/mifworkfolder.h"

#include "base/safename.h"
#include "base/textcodec.h"
#include "mif/mifmodel.h"
#include "mif/mifunpacker.h"
#include "mif/mifwriter.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbencoder.h"
#include "mif/svgbformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace mifwork {

namespace {

// Returns the extension in lower case with its dot, so callers compare against lower-case
// literals. The dot must come after the last separator of either kind: "my.pack/icon" has its dot
// at 2 and its slash at 7, so the result is empty. With neither, both searches give -1 and the
// result is empty too.
QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    return dot > slash ? fileName.mid(dot).toLower() : QString();
}

// Cuts by the length of the extension, so its case does not matter: "Entry0001.SVGB" loses five
// characters and becomes "Entry0001". A path without an extension comes back unchanged.
QString withoutExtension(const QString &path)
{
    const QString extension = extensionOf(path);
    return path.left(path.size() - extension.size());
}

Result<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(
            Message(msg::MifCannotRead, QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

Status writeFile(const QString &path, const QByteArray &bytes)
{
    if (Status written = textcodec::writeBytesAtomically(path, bytes); !written)
        return Status::failure(
            Message(msg::MifCannotWrite, QDir::toNativeSeparators(path), written.message()));
    return Status::success();
}

// The SVG text of an SVGB file written beside it; the SVGB is removed only
// once the SVG is there.
Result<QString> convertOne(const QString &svgbPath)
{
    const Result<QByteArray> bytes = readFile(svgbPath);
    if (!bytes)
        return Result<QString>::failure(bytes.status());
    // Decoding and writing both come before the removal below, so a file that cannot be decoded
    // stays in the folder under its old name.
    const Result<QByteArray> svg = svgb::decodeToSvg(bytes.value());
    if (!svg)
        return Result<QString>::failure(svg.status());
    const QString svgPath = withoutExtension(svgbPath) + QStringLiteral(".svg");
    if (const Status written = writeFile(svgPath, svg.value()); !written)
        return Result<QString>::failure(written);
    QFile::remove(svgbPath);
    return svgPath;
}

} // namespace

// The entries must be in lower case and start with a dot, because isIconFile looks up the result
// of extensionOf by exact match. A name without an extension yields an empty string, which is not
// in the list.
const QStringList &iconExtensions()
{
    static const QStringList extensions = {QStringLiteral(".svg"),  QStringLiteral(".svgb"),
                                           QStringLiteral(".svgz"), QStringLiteral(".png"),
                                           QStringLiteral(".bmp"),  QStringLiteral(".dat"),
                                           QStringLiteral(".nvg"),  QStringLiteral(".err")};
    return extensions;
}

bool isIconFile(const QString &fileName)
{
    return iconExtensions().contains(extensionOf(fileName));
}

QString transliterate(const QString &name)
{
    // Indexed by the distance from the first Cyrillic letter, so the 32 entries must stay in
    // alphabet order: "ж" is at distance 6 and gives "zh". The letter "ё" lies outside that
    // contiguous Unicode range and has its own branches below.
    static const char *lower[] = {"a",  "b",  "v",  "g",    "d", "e", "zh", "z", "i",  "y", "k",
                                  "l",  "m",  "n",  "o",    "p", "r", "s",  "t", "u",  "f", "kh",
                                  "ts", "ch", "sh", "shch", "'", "y", "'",  "e", "yu", "ya"};
    QString out;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            out += u'_';
        } else if (u >= u'а' && u <= u'я') {
            out += QLatin1StringView(lower[u - u'а']);
        } else if (u >= u'А' && u <= u'Я') {
            QString latin = QLatin1StringView(lower[u - u'А']);
            // Only the first Latin letter is raised, so "Ж" becomes "Zh" and "Щ" becomes "Shch".
            // The apostrophe has no upper case and stays as it is.
            latin[0] = latin[0].toUpper();
            out += latin;
        } else if (u == u'ё') {
            out += QLatin1StringView("yo");
        } else if (u == u'Ё') {
            out += QLatin1StringView("Yo");
        } else if (u < 0x20 || u >= 0x7F || u == u'/' || u == u'\\' || u == u':') {
            // What remains outside printable ASCII, and the separators and the colon, becomes an
            // underscore, so the result can be used as a single folder name.
            out += u'_';
        } else {
            out += c;
        }
    }
    // An empty name or one of the two dot names would point at the root itself or its parent
    // instead of a new folder below it.
    if (out.isEmpty() || out == QLatin1StringView(".") || out == QLatin1StringView(".."))
        out = QStringLiteral("NewMif");
    return out;
}

QString baseNameOfMif(const QString &mifPath)
{
    const QString name = QFileInfo(mifPath).fileName();
    // Cuts at the first dot, unlike extensionOf, which looks for the last: "icons.v2.mif" gives
    // "icons". For ".mif" the result is empty, which transliterate later turns into "NewMif".
    const qsizetype dot = name.indexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

QString defaultWorkRoot()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    return QDir(cache).filePath(QStringLiteral("quillon/mif-work"));
}

Result<QString> createUniqueWorkFolder(const QString &root, const QString &baseName)
{
    const QString name = transliterate(baseName);
    const QDir rootDir(root);
    if (!rootDir.mkpath(QStringLiteral(".")))
        return Result<QString>::failure(
            Message(msg::MifCannotCreateFolder, QDir::toNativeSeparators(root)));
    // The first try has no number and the second appends 2, so a taken "Menu" leads to "Menu2",
    // then "Menu3", up to "Menu9999".
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? name : name + QString::number(n);
        if (rootDir.exists(candidate))
            continue;
        // A name that looked free but cannot be made ends the search at once; otherwise a root
        // that refuses new folders would be tried thousands of times.
        if (!rootDir.mkdir(candidate))
            break;
        return rootDir.filePath(candidate);
    }
    return Result<QString>::failure(Message(msg::MifCannotCreateWorkFolder, name));
}

QStringList listIcons(const QString &folder)
{
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (isIconFile(name))
            names << name;
    }
    // Names that differ only in case are ordered by an exact comparison, so the result does not
    // depend on the order the folder lists them in. This matters because packFolder adds the icons
    // to the pack in this order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// One bad icon does not stop the rest: its reason goes into the failed list under its name, and
// the loop moves on. Names with another extension are passed over and appear in neither list.
Conversion convertSvgbToSvg(const QString &folder, const QStringList &names)
{
    Conversion result;
    const QDir dir(folder);
    for (const QString &name : names) {
        if (extensionOf(name) != QLatin1StringView(".svgb"))
            continue;
        const Result<QString> svg = convertOne(dir.filePath(name));
        if (svg)
            result.converted << QFileInfo(svg.value()).fileName();
        else
            result.failed << Message(msg::MifNamedProblem, name, svg.message());
    }
    return result;
}

Result<QString> addIcon(const QString &folder, const QString &source, bool convertSvgb)
{
    if (!QFileInfo(source).isFile())
        return Result<QString>::failure(Message(msg::MifNoFile, QDir::toNativeSeparators(source)));
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return Result<QString>::failure(
            Message(msg::MifCannotCreateFolder, QDir::toNativeSeparators(folder)));
    const QString extension = extensionOf(source);
    // The count of files names the new one; after a deletion that number may
    // be taken by a later file, and then the next free number is used.
    int n = int(dir.entryList(QDir::Files | QDir::Hidden).size());
    QString name;
    // With Entry0000, Entry0002 and Entry0003 present the count is 3, Entry0003 is taken, and the
    // new file becomes Entry0004. A number counts as taken whatever the extension, since
    // converting Entry0003.svgb would otherwise write over an existing Entry0003.svg.
    for (;; ++n) {
        const QString stem = MifUnpacker::entryFileName(n, QString());
        bool taken = false;
        for (const QString &existing : dir.entryList({stem + QStringLiteral(".*")}, QDir::Files))
            taken = taken || !existing.isEmpty();
        if (!taken) {
            name = stem + extension;
            break;
        }
    }
    if (Status copied =
            textcodec::copyFileAtomically(source, dir.filePath(name), mif::MifModel::kMaxFileBytes,
                                          textcodec::Durability::Unsynced);
        !copied)
        return Result<QString>::failure(
            Message(msg::MifCannotCopy, QDir::toNativeSeparators(source), copied.message()));
    // A failed conversion is not an error here: the copy stays as SVGB and its own name is
    // returned. The caller must use the returned name, as the extension may have changed.
    if (convertSvgb && extension == QLatin1StringView(".svgb")) {
        const Result<QString> svg = convertOne(dir.filePath(name));
        if (svg)
            return QFileInfo(svg.value()).fileName();
    }
    return name;
}

// The new file keeps the tile's place and takes the source's type: Entry0004.svg replaced by
// logo.png becomes Entry0004.png. The source is read in full and written before the old tile is
// removed, so a failure in either step returns with the old tile not yet removed. Returns a full
// path, where addIcon returns a bare name.
Result<QString> replaceIcon(const QString &tilePath, const QString &source)
{
    const Result<QByteArray> bytes = readFile(source);
    if (!bytes)
        return Result<QString>::failure(bytes.status());
    const QString target = withoutExtension(tilePath) + extensionOf(source);
    if (const Status written = writeFile(target, bytes.value()); !written)
        return Result<QString>::failure(written);
    // Compares the files rather than the strings, because removing the old tile when both paths
    // mean the same file would delete the icon just written.
    if (QFileInfo(target) != QFileInfo(tilePath))
        QFile::remove(tilePath);
    if (extensionOf(target) == QLatin1StringView(".svgb")) {
        const Result<QString> svg = convertOne(target);
        if (svg)
            return svg.value();
    }
    return target;
}

// "Pack.MIF" is kept as it is, while "pack.v2" becomes "pack.v2.mif", because any other extension
// is treated as part of the name.
QString withMifExtension(const QString &target)
{
    return extensionOf(target) == QLatin1StringView(".mif") ? target
                                                            : target + QStringLiteral(".mif");
}

Compression compressSources(MifWriter &writer, const QString &folder,
                            const std::function<bool()> &stopRequested,
                            const std::function<void(int, int)> &progress)
{
    Compression result;
    const QList<MifSource> sources = writer.sources();
    // The writer is emptied and filled again in the same order with the same depths, so only the
    // paths can change. After an early return it holds just the sources handled so far and must
    // not be written; packFolder checks the status first.
    writer.clear();
    const int total = int(sources.size());
    int done = 0;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        MifSource source = sources[i];
        if (extensionOf(source.path) == QLatin1StringView(".svg")) {
            const Result<QByteArray> text = readFile(source.path);
            if (!text) {
                result.status = text.status();
                return result;
            }
            // An ".svg" that already holds SVGB is packed as it is.
            if (!svgb::isSvgb(text.value())) {
                QList<Message> losses;
                const Result<QByteArray> binary = svgb::encodeSvg(text.value(), &losses);
                // Losses are collected whether or not the encoding succeeded, each tagged with the
                // icon's file name.
                for (const Message &loss : std::as_const(losses))
                    result.losses << Message(msg::MifNamedProblem,
                                             QFileInfo(source.path).fileName(), loss);
                if (binary) {
                    // Numbered: sources from different folders may share a name.
                    const QString out = QDir(folder).filePath(
                        QStringLiteral("%1-%2b").arg(i).arg(QFileInfo(source.path).fileName()));
                    if (const Status s = writeFile(out, binary.value()); !s) {
                        result.status = s;
                        return result;
                    }
                    // The writer gets the SVGB copy from here on, for example "3-home.svgb" for
                    // the fourth source, home.svg. The original in the work folder is not touched.
                    source.path = out;
                } else {
                    // An SVG that cannot be encoded does not fail the pack: it is added as plain
                    // SVG, and its name is reported.
                    result.uncompressed << QFileInfo(source.path).fileName();
                }
            }
            ++done;
            if (progress)
                progress(done, total);
            // Asked after each SVG, so a stop takes effect between icons and not in the middle of
            // one.
            if (stopRequested && stopRequested()) {
                result.stopped = true;
                result.status = Status::failure(Message(msg::MifCompressionStopped));
                return result;
            }
        }
        writer.addFile(source.path, source.depth);
    }
    return result;
}

PackReport packFolder(const PackRequest &request)
{
    PackReport report;
    const Result<mif::IconDepth> depth = mif::parseDepthSwitch(request.depth);
    if (!depth) {
        report.status = depth.status();
        return report;
    }
    const QDir dir(request.folder);
    const QStringList names = listIcons(request.folder);
    if (names.isEmpty()) {
        report.status = Status::failure(Message(msg::MifPackEmpty));
        return report;
    }
    MifWriter writer;
    for (const QString &name : names)
        writer.addFile(dir.filePath(name), depth.value());
    // Compressed icons wait outside the work folder until the pack is written.
    QTemporaryDir compressed;
    if (request.compressSvg) {
        if (!compressed.isValid()) {
            report.status =
                Status::failure(Message(msg::MifNoTempFolder, compressed.errorString()));
            return report;
        }
        const Compression compression =
            compressSources(writer, compressed.path(), request.stopRequested, request.progress);
        // Copied before the status is checked, so that a failed or stopped run still reports its
        // losses and the stop itself.
        report.uncompressed = compression.uncompressed;
        report.losses = compression.losses;
        report.stopped = compression.stopped;
        if (!compression.status) {
            report.status = compression.status;
            return report;
        }
    }
    report.icons = int(names.size());
    // The temporary folder lives until this function returns, so the SVGB copies still exist while
    // the pack is written.
    report.status = writer.write(withMifExtension(request.target));
    return report;
}

Result<ChosenIcon> chooseIcon(const ChooseRequest &request)
{
    const QFileInfo mif(request.mifPath);
    if (!mif.isFile())
        return Result<ChosenIcon>::failure(
            Message(msg::MifNoFile, QDir::toNativeSeparators(request.mifPath)));
    const QString defaultFolder = QStringLiteral("Resource\\apps\\");
    QString folder = request.iconTargetPath;
    folder.replace(u'/', u'\\');
    QString drive;
    // A bare file name or an empty path says nothing about a folder, so the default one is used.
    if (!folder.contains(u'\\'))
        folder = defaultFolder;
    // A dot is taken as the sign of a file name at the end, which is cut off:
    // "Resource\apps\old.mif" becomes "Resource\apps\".
    if (folder.contains(u'.') && folder.contains(u'\\'))
        folder = folder.left(folder.lastIndexOf(u'\\') + 1);
    // The three characters of a prefix such as "C:\" leave the folder in both dialects, but only
    // the appshell dialect keeps them for the icon file name.
    if (folder.contains(QLatin1StringView(":\\"))) {
        if (request.appshellDialect)
            drive = folder.left(3);
        folder = folder.mid(3);
    }
    // Brings the folder to one form, with a separator at the end and none at the start:
    // "\data\icons" becomes "data\icons\". The joins below rely on the trailing one.
    if (!folder.isEmpty()) {
        if (!folder.endsWith(u'\\'))
            folder += u'\\';
        if (folder.startsWith(u'\\'))
            folder.remove(0, 1);
    }
    // The folder becomes a host path: anything that could leave the staging
    // folder or name a drive puts the pack into the default folder instead.
    const QStringList parts = folder.chopped(folder.isEmpty() ? 0 : 1).split(u'\\');
    for (const QString &part : parts) {
        // An empty folder splits into one empty part, which is no reason to fall back to the
        // default, hence the first test.
        if (!folder.isEmpty() && !safename::isSafeFileName(part)) {
            folder = defaultFolder;
            break;
        }
    }
    // Outside the appshell dialect such a pack is named without a folder:
    // "C:\Resource\apps\old.mif" with the pack new.mif gives the icon file "new.mif", but the list
    // entry "Resource\apps\new.mif". The appshell dialect gives "C:\Resource\apps\new.mif" and the
    // same list entry.
    if (!request.appshellDialect &&
        folder.toLower().contains(QLatin1StringView("resource\\apps\\")))
        folder.clear();

    ChosenIcon chosen;
    chosen.iconId = request.iconId;
    chosen.maskId = request.iconId + 1;
    chosen.iconFile = drive + folder + mif.fileName();
    chosen.mifListEntry = (folder.isEmpty() ? defaultFolder : folder) + mif.fileName();
    // The staged copy lies where the menu's save looks for the list entry;
    // it is refreshed on every choice so that a pack saved again goes along.
    const QString relative = QString(chosen.mifListEntry).replace(u'\\', u'/');
    // The list entry uses backslashes, which are turned into slashes first so that each part
    // becomes a real subfolder on the host.
    chosen.stagedPath = QDir(request.stagingFolder).filePath(relative);
    if (!QDir().mkpath(QFileInfo(chosen.stagedPath).absolutePath()))
        return Result<ChosenIcon>::failure(
            Message(msg::MifCannotCreateFolder,
                    QDir::toNativeSeparators(QFileInfo(chosen.stagedPath).absolutePath())));
    const Result<QByteArray> bytes = readFile(request.mifPath);
    if (!bytes)
        return Result<ChosenIcon>::failure(bytes.status());
    if (const Status written = writeFile(chosen.stagedPath, bytes.value()); !written)
        return Result<ChosenIcon>::failure(written);
    return chosen;
}

} // namespace mifwork
