// A zip archive of any bytes: the import of a menu zip (menu, hidden-UID file
// and DTD languages, all-or-nothing into a scratch folder), the icon
// archive's name index and picture lookups, and a zip save over the archive
// (which keeps its other entries, or refuses and leaves it whole).
#include "document/hiddenuidlist.h"
#include "document/iconarchive.h"
#include "document/pictures/tilepictures.h"
#include "fuzzsupport.h"
#include "persistence/opening.h"
#include "persistence/saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

// The input is written out as an archive and put through four uses in turn: reading it as a menu
// zip, opening it by path, saving over it and looking up icons in it. Each use that needs a folder
// or a target gets its own, so the checks after one step are not disturbed by what another wrote.
// The save works on a second copy, which leaves import.zip out of its reach for the icon lookups
// at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    fuzzsupport::ensureGuiApplication();
    const QString zip = fuzzsupport::writeScratch(
        QStringLiteral("import.zip"),
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString temp = fuzzsupport::freshFolder(QStringLiteral("temp"));
    const Result<opening::ZipContents> contents = opening::readZipArchive(zip, temp);
    if (!contents) {
        // The folder was emptied just before the read, so anything in it now was left by the
        // refused archive.
        FUZZ_ASSERT(QDir(temp).isEmpty(), QStringLiteral("a refused archive left files"));
    } else {
        const opening::ZipContents &c = contents.value();
        FUZZ_ASSERT(c.dtdPaths.size() == c.dtdCodes.size(), QStringLiteral("one code per DTD"));
        for (const QString &p : c.dtdPaths) {
            // The canonical path has links and ".." resolved, and it is empty for a file that does
            // not exist, so a listed DTD that was never written fails here too.
            FUZZ_ASSERT(
                QFileInfo(p).canonicalFilePath().startsWith(QFileInfo(temp).canonicalFilePath()),
                QStringLiteral("DTD outside the temporary folder: ") + p);
        }
        if (c.hasMenu)
            MenuDocument::decodeMenuBytes(c.menuBytes);
    }

    opening::OpenOptions options;
    options.tempFolder = fuzzsupport::freshFolder(QStringLiteral("temp2"));
    // The result is dropped because either outcome is acceptable; the step only has to return.
    opening::resolveAndLoad(zip, options);

    {
        const QByteArray old(reinterpret_cast<const char *>(data), qsizetype(size));
        const QString target = fuzzsupport::writeScratch(QStringLiteral("saved.zip"), old);
        MenuDocument doc;
        doc.loadText(QStringLiteral("<menu:data><menu:folder/></menu:data>\r\n"), {}, false);
        doc.setModified(true);
        HiddenUidList hidden;
        hidden.loadTemplate(HiddenUidList::Kind::Matrix);
        hidden.setChanged(true);
        saving::SaveCompanions companions;
        companions.dtds = {saving::DtdFile{QStringLiteral("01"), {QStringLiteral("<!-- 01 -->")}},
                           saving::DtdFile{QStringLiteral("93"), {QStringLiteral("<!-- 93 -->")}}};
        const saving::SaveReport r = saving::saveZipArchive(doc, hidden, companions, target);
        QFile saved(target);
        FUZZ_ASSERT(saved.open(QIODevice::ReadOnly), QStringLiteral("the target is readable"));
        const QByteArray now = saved.readAll();
        if (!r.status.ok()) {
            // The comparison is with the bytes from before the save, so even a rewrite with the
            // same entries but another layout counts as a change.
            FUZZ_ASSERT(now == old, QStringLiteral("a refused save changed the archive"));
        } else {
            int code = 0;
            zip_t *reopened = zip_open(QFile::encodeName(target).constData(), ZIP_RDONLY, &code);
            // libzip returns null on failure and puts the reason in code, so this must stand
            // before the handle is used.
            FUZZ_ASSERT(reopened,
                        QStringLiteral("the saved archive opens (libzip error %1)").arg(code));
            // A lower bound, not an exact count: with 5 kept entries the archive must hold at
            // least 8.
            FUZZ_ASSERT(zip_get_num_entries(reopened, 0) >= r.keptEntries + 3,
                        QStringLiteral("the kept entries and the written ones are there"));
            // Frees the handle without writing anything back, as the archive was opened just to be
            // counted.
            zip_discard(reopened);
        }
    }

    IconArchive archive;
    if (archive.openPath(zip)) {
        // Entries are read and decoded as the grid decodes them.
        IconArchive::Entry entry;
        // The same UID with and without its 0x prefix, then a plain name; a key that is not found
        // is simply skipped.
        for (const QString &key :
             {QStringLiteral("0x101f4cce"), QStringLiteral("101f4cce"), QStringLiteral("folder")}) {
            if (archive.findIcon(key, &entry))
                decodeArchivePicture(entry);
        }
        const QStringList names = archive.entryNames();
        // At most 16 names are tried, so an archive with thousands of entries does not slow down
        // the run. The key is the file name without folder and last suffix: "a/b.c.svg" gives
        // "b.c".
        for (qsizetype i = 0; i < names.size() && i < 16; ++i) {
            if (archive.findIcon(QFileInfo(names[i]).completeBaseName(), &entry))
                decodeArchivePicture(entry);
        }
    }
    return 0;
}
