// What a release server sends before anything is installed: the manifest
// (parsed, written back and parsed again to the same files), the version
// words it and version.txt carry, and a release archive planned against the
// manifest. Nothing may crash, and a plan never names a path that leaves the
// program folder.
#include "base/servertext.h"
#include "base/versionorder.h"
#include "fuzzsupport.h"
#include "online/release.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const QString clean = servertext::withoutControls(text);
    FUZZ_ASSERT(!servertext::hasControls(clean), QStringLiteral("control characters left"));
    const QString word = clean.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (const auto order = versionorder::compare(word, u"1.23b"))
        FUZZ_ASSERT(versionorder::compare(u"1.23b", word) == -*order,
                    QStringLiteral("version order is not antisymmetric"));

    release::Manifest manifest;
    if (const Result<release::Manifest> m = release::parseManifest(bytes)) {
        manifest = m.value();
        const Result<release::Manifest> again =
            release::parseManifest(release::writeManifest(manifest));
        FUZZ_ASSERT(again.ok() && again.value().files.size() == manifest.files.size(),
                    QStringLiteral("a written manifest reads back"));
    }
    const Result<QList<memoryzip::Entry>> entries =
        memoryzip::read(bytes, release::kMaxEntries, 64LL * 1024 * 1024);
    if (!entries)
        return 0;
    if (const auto planned = release::plan(entries.value(), manifest)) {
        for (const release::PlannedFile &f : planned.value()) {
            const Result<QString> path = release::checkedRelativePath(f.relativePath);
            FUZZ_ASSERT(path.ok() && path.value() == f.relativePath,
                        QStringLiteral("planned path \"%1\" is not clean").arg(f.relativePath));
        }
    }
    return 0;
}
