/*
 * Finds the MIF file behind an icon's phone path and returns the icon and mask bytes it holds. The
 * constructor turns the source paths into an ordered list of root folders, which does not change
 * afterwards. payloads() looks the path up in a cache guarded by the mutex and runs find() on a
 * miss; find() tries staged packs, then the roots, then the zip. The ids are then turned into
 * table entries and records outside the lock, from a result that is shared and const.
 */
#include "mif/phoneicons.h"

#include "base/safename.h"
#include "document/iconarchive.h"
#include "mif/mifformat.h"
#include "platform/pathresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// The names of a phone path below its drive: "z:\resource\apps\a.mif" gives
// resource, apps, a.mif; a bare file name lives in resource\apps, where the
// menu's own icon files are.
QStringList phoneSegments(const QString &phonePath, QString *drive = nullptr)
{
    QString path = phonePath.trimmed();
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter()) {
        if (drive)
            *drive = path.left(1);
        // The drive is written only when there is one, so a caller's string left empty means the
        // path named none.
        path.remove(0, 2);
    }
    QStringList segments;
    for (QStringView piece : platform::pathSegments(path)) {
        if (!safename::isSafeFileName(piece))
            return {}; // a path out of the tree names nothing in it
        segments << piece.toString();
    }
    if (segments.size() == 1)
        segments = QStringList{QStringLiteral("resource"), QStringLiteral("apps"), segments[0]};
    return segments;
}

bool isRofsName(const QString &name)
{
    return name.startsWith(QLatin1StringView("rofs"), Qt::CaseInsensitive);
}

// The folder named Private (any case) nearest the end of path, or empty.
QString nearestPrivate(const QString &path)
{
    // A path that is not an existing folder, a file for instance, starts the climb at the folder
    // that holds it.
    QDir dir(QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath());
    for (int guard = 0; guard < 64; ++guard) {
        if (dir.dirName().compare(QLatin1StringView("private"), Qt::CaseInsensitive) == 0)
            return dir.absolutePath();
        if (!dir.cdUp())
            break;
    }
    return {};
}

} // namespace

int mifTableEntryOfId(const mif::MifModel &mif, int iconId)
{
    if (iconId < mif::kFirstIconId)
        return -1;
    // Widened to 64 bits before the bounds test. With id 16386 the offset is 2: entry 1 in a
    // version 1 file, entry 2 in others. In version 1, ids 16384 and 16385 both give entry 0.
    const qint64 offset = qint64(iconId) - mif::kFirstIconId;
    const qint64 index = mif.version() == 1 ? offset / 2 : offset;
    return index < mif.entries().size() ? int(index) : -1;
}

Result<QByteArray> mifPayloadOfId(const mif::MifModel &mif, int iconId)
{
    using R = Result<QByteArray>;
    const int index = mifTableEntryOfId(mif, iconId);
    if (index < 0)
        return R::failure(Message(msg::PhoneIconNotInMif, iconId));
    const mif::Entry &entry = mif.entries().at(index);
    // Refused before the record index is used, since the picture is not in this file.
    if (entry.isMbm())
        return R::failure(Message(msg::PhoneIconIsMbm, iconId));
    return mif.records().at(entry.record).payload;
}

PhoneIconFiles::PhoneIconFiles(Sources sources)
    : m_sources(std::move(sources))
{
    // Where a firmware tree may keep resource\apps: the opened folder, the
    // folder above the menu's Private, and the ROFS partitions beside them.
    QStringList starts;
    for (const QString &path : std::as_const(m_sources.paths)) {
        if (path.isEmpty())
            continue;
        if (QFileInfo(path).isDir())
            starts << QFileInfo(path).absoluteFilePath();
        // For /fw/rofs2/private/x/menu.dat this gives /fw/rofs2/private, and the start is its
        // parent, /fw/rofs2.
        const QString priv = nearestPrivate(path);
        if (!priv.isEmpty())
            starts << QFileInfo(priv).absolutePath();
    }
    // The order of m_roots is the search order, and find() stops at the first file it can read. A
    // folder met twice keeps its earlier place.
    const auto add = [this](const QString &folder) {
        if (!folder.isEmpty() && !m_roots.contains(folder))
            m_roots << folder;
    };
    for (const QString &start : std::as_const(starts)) {
        add(start);
        for (const QString &child : platform::sortedEntryNames(start, platform::EntryType::Folder))
            if (isRofsName(child))
                add(platform::joinPath(start, child));
        // When the start is itself a partition, its siblings count too: /fw/rofs2 also brings in
        // /fw and then /fw/rofs1, /fw/rofs3 and so on.
        if (isRofsName(QFileInfo(start).fileName())) {
            const QString parent = QFileInfo(start).absolutePath();
            add(parent);
            for (const QString &child :
                 platform::sortedEntryNames(parent, platform::EntryType::Folder))
                if (isRofsName(child))
                    add(platform::joinPath(parent, child));
        }
    }
}

QStringList PhoneIconFiles::treeRoots() const
{
    return m_roots;
}

PhoneIconFiles::Mif PhoneIconFiles::find(const QString &iconFile) const
{
    Mif mif;
    QString drive;
    const QStringList segments = phoneSegments(iconFile, &drive);
    if (segments.isEmpty()) {
        mif.status = Status::failure(Message(msg::PhoneIconNoPhonePath, iconFile));
        return mif;
    }
    // A file that cannot be read gives false, so the search goes on to the next candidate; a later
    // success overwrites the status left here.
    const auto read = [&mif](const QString &path) {
        Result<mif::MifModel> model = mif::MifModel::read(path);
        if (!model) {
            mif.status = Status::failure(Message(msg::MifNamedProblem, path, model.message()));
            return false;
        }
        mif.model = model.take();
        mif.where = path;
        mif.status = Status::success();
        return true;
    };

    // A staged pack is what the next save writes: it stands above the firmware's.
    for (const StagedPack &pack : m_sources.staged) {
        // Just the file name is compared, so a staged pack stands in for the wanted one whatever
        // folder its phone path gives.
        const QStringList staged = phoneSegments(pack.phonePath);
        if (!staged.isEmpty() && staged.last().compare(segments.last(), Qt::CaseInsensitive) == 0 &&
            QFileInfo(pack.hostPath).isFile() && read(pack.hostPath))
            return mif;
    }
    const QString relative = segments.join(u'/');
    // A dump may keep a drive's files in a folder named for the drive.
    QStringList relatives{relative};
    // For z:\resource\apps\a.mif the candidates are resource/apps/a.mif and then
    // z/resource/apps/a.mif; both are tried in one root before the next root.
    if (!drive.isEmpty())
        relatives << drive + u'/' + relative;
    for (const QString &root : m_roots) {
        for (const QString &candidate : std::as_const(relatives)) {
            const QString found = platform::resolvePath(root, candidate, platform::EntryType::File);
            if (!found.isEmpty() && read(found))
                return mif;
        }
    }
    if (!m_sources.zipPath.isEmpty()) {
        IconArchive archive;
        if (archive.openPath(m_sources.zipPath)) {
            const QString wanted = relative.toCaseFolded();
            // A copy: the loop closes the archive, which forgets its names.
            const QStringList names = archive.entryNames();
            for (const QString &name : names) {
                // Slashes and case are evened out for the comparison alone; readEntry() below
                // needs the name as the archive spells it.
                const QString entry = QString(name).replace(u'\\', u'/').toCaseFolded();
                // The dump may sit in a subfolder of the zip, so a matching tail is enough. The
                // leading slash makes it start at a whole folder name: myresource/apps/a.mif does
                // not match resource/apps/a.mif.
                if (entry == wanted || entry.endsWith(u'/' + wanted)) {
                    archive.close();
                    Result<QByteArray> bytes = IconArchive::readEntry(m_sources.zipPath, name);
                    Result<mif::MifModel> model =
                        bytes ? mif::MifModel::fromBytes(bytes.value())
                              : Result<mif::MifModel>::failure(bytes.status());
                    // Unlike a bad file in a folder, a matching entry that cannot be read ends the
                    // search, and its problem is what the caller gets.
                    if (!model) {
                        mif.status =
                            Status::failure(Message(msg::MifNamedProblem, name, model.message()));
                        return mif;
                    }
                    mif.model = model.take();
                    mif.where = m_sources.zipPath + u'/' + name;
                    mif.status = Status::success();
                    return mif;
                }
            }
        }
    }
    mif.status = Status::failure(Message(msg::PhoneIconMifNotFound, iconFile));
    return mif;
}

Result<PhoneIconPayloads> PhoneIconFiles::payloads(const PhoneIconRef &ref) const
{
    using R = Result<PhoneIconPayloads>;
    if (!ref.valid())
        return R::failure(Message(msg::PhoneIconNoReference));
    std::shared_ptr<const Mif> mif;
    {
        // Spellings that differ in case or outer blanks share one cache entry; forward and
        // backward slashes do not.
        const QString key = ref.iconFile.trimmed().toCaseFolded();
        // Held during find() as well, so two threads asking for the same MIF do not both read it.
        // The price is that requests for other MIFs wait too.
        QMutexLocker lock(&m_mutex);
        auto it = m_mifs.constFind(key);
        // Failures are stored like successes: a MIF that appears on disk after a failed search is
        // not noticed by this object.
        if (it == m_mifs.constEnd())
            it = m_mifs.insert(key, std::make_shared<const Mif>(find(ref.iconFile)));
        // The copied pointer keeps the MIF alive once the lock is gone, when another thread's
        // insert may rearrange the hash.
        mif = it.value();
    }
    if (!mif->status)
        return R::failure(mif->status);
    Result<QByteArray> icon = mifPayloadOfId(mif->model, ref.iconId);
    if (!icon)
        return R::failure(icon.status());
    PhoneIconPayloads p;
    p.icon = icon.take();
    p.mifPath = mif->where;
    // Cannot be -1 here, because mifPayloadOfId() has just succeeded for the same id; the indexing
    // below relies on that.
    const int iconEntry = mifTableEntryOfId(mif->model, ref.iconId);
    const int maskEntry = ref.maskId >= 0 ? mifTableEntryOfId(mif->model, ref.maskId) : -1;
    // The packer points a vector icon's mask entry at the icon's own record.
    const QList<mif::Entry> &entries = mif->model.entries();
    // Records are compared, not ids: in a version 1 file, ids 16384 and 16385 share entry 0, so
    // the mask stays empty.
    if (maskEntry >= 0 && entries[maskEntry].record != entries[iconEntry].record) {
        // A mask that cannot be fetched is not an error; the icon is returned with an empty mask.
        if (Result<QByteArray> mask = mifPayloadOfId(mif->model, ref.maskId))
            p.mask = mask.take();
    }
    return p;
}
