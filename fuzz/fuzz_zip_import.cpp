// A zip archive of any bytes: the import of a menu zip (menu, hidden-UID file
// and DTD languages, all-or-nothing into a scratch folder) and the icon
// archive's name index and picture lookups.
#include "document/iconarchive.h"
#include "document/pictures/tilepictures.h"
#include "fuzzsupport.h"
#include "persistence/opening.h"

#include <QDir>
#include <QFileInfo>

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
        FUZZ_ASSERT(QDir(temp).isEmpty(), QStringLiteral("a refused archive left files"));
    } else {
        const opening::ZipContents &c = contents.value();
        FUZZ_ASSERT(c.dtdPaths.size() == c.dtdCodes.size(), QStringLiteral("one code per DTD"));
        for (const QString &p : c.dtdPaths) {
            FUZZ_ASSERT(
                QFileInfo(p).canonicalFilePath().startsWith(QFileInfo(temp).canonicalFilePath()),
                QStringLiteral("DTD outside the temporary folder: ") + p);
        }
        if (c.hasMenu)
            MenuDocument::decodeMenuBytes(c.menuBytes);
    }

    opening::OpenOptions options;
    options.tempFolder = fuzzsupport::freshFolder(QStringLiteral("temp2"));
    opening::resolveAndLoad(zip, options);

    IconArchive archive;
    if (archive.openPath(zip)) {
        // Entries are read and decoded as the grid decodes them.
        IconArchive::Entry entry;
        for (const QString &key : {QStringLiteral("0x101f4cce"), QStringLiteral("101f4cce"),
                                   QStringLiteral("folder"), IconArchive::kListingKey}) {
            if (archive.findIcon(key, &entry))
                decodeArchivePicture(entry);
        }
        const QStringList names = archive.nameList();
        for (qsizetype i = 0; i < names.size() && i < 16; ++i) {
            if (archive.findIcon(QFileInfo(names[i]).completeBaseName(), &entry))
                decodeArchivePicture(entry);
        }
    }
    return 0;
}
