// Unpacking MIF packs against the I/O limit: extracting an uncompressed tar
// that holds the same output files (same bytes, same number of files) with
// the system's `tar -xf`, started as a process for every run.
#include "mif/mifunpacker.h"
#include "mif/mifwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString kTheme =
    QStringLiteral(QUILLON_TEST_DATA "/phone/mif/sf.mw.uiresources@8f4f71e__themepackage.mif");

// Fills a tar number field: width - 1 octal digits padded with zeros, then the NUL that snprintf
// adds. Width 8 and value 0644 give 0000644. Width 12 leaves 11 digits, enough for sizes below 8
// GiB.
void octal(char *field, int width, qint64 value)
{
    std::snprintf(field, size_t(width), "%0*llo", width - 1, static_cast<long long>(value));
}

// A minimal ustar archive of the regular files of one folder, in name order.
bool writeTar(const QString &folder, const QString &tarPath)
{
    QFile tar(tarPath);
    if (!tar.open(QIODevice::WriteOnly))
        return false;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = f.readAll();
        // Zeroed, so that the fields not set below (link name, owner names, prefix) read as empty
        // and a name cut to 99 bytes still ends in a NUL.
        char h[512] = {};
        const QByteArray n = name.toUtf8();
        std::memcpy(h, n.constData(), size_t(std::min<qsizetype>(n.size(), 99)));
        octal(h + 100, 8, 0644);
        octal(h + 108, 8, 0);
        octal(h + 116, 8, 0);
        octal(h + 124, 12, data.size());
        // A fixed time, like the fixed owner and mode above, keeps the header of a file the same
        // from run to run.
        octal(h + 136, 12, 1700000000);
        h[156] = '0';
        // Six bytes include the NUL that ends the magic; the version after it is two digits
        // without one.
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        // The checksum is defined with its own field read as spaces, so they go in before the sum
        // and the digits after it. The sum is at most 512 * 255 = 130,560, octal 377000, so six
        // digits hold it.
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : h)
            sum += c;
        std::snprintf(h + 148, 8, "%06o", sum);
        h[155] = ' ';
        tar.write(h, 512);
        tar.write(data);
        // Pads to a full 512-byte block: 1,000 bytes get 24 more. The outer modulo gives 0 rather
        // than 512 when the size is already a multiple.
        tar.write(QByteArray((512 - data.size() % 512) % 512, '\0'));
    }
    // Two zero blocks end a tar; for an empty folder they are the whole archive.
    tar.write(QByteArray(1024, '\0'));
    return tar.error() == QFileDevice::NoError;
}

QByteArray payload(int i, QRandomGenerator &rng)
{
    static const QByteArray magic[] = {
        QByteArray("\xCE\x56\xFA\x03", 4), // SVGB
        QByteArray("nvg\x02", 4),          // NVG
        QByteArray("\x89PNG\r\n\x1A\n", 8),
    };
    QByteArray b = magic[i % 3];
    // Between 24,576 and 26,623 bytes, which the loop rounds up to a multiple of 4. Over 2,000
    // files that comes to about 51 MB.
    const int size = 24 * 1024 + int(rng.bounded(2048));
    while (b.size() < size) {
        const quint32 v = rng.generate();
        b.append(reinterpret_cast<const char *>(&v), 4);
    }
    // Random bytes must not forge a record signature.
    for (qsizetype at = b.indexOf("C##4"); at >= 0; at = b.indexOf("C##4", at + 1))
        b[at] = 'c';
    return b;
}

struct Fixtures
{
    QTemporaryDir dir;
    QString bigMif, bigTar, themeTar, emptyTar;
    qint64 bigBytes = 0, themeBytes = 0;

    Fixtures()
    {
        const QString src = dir.filePath("src");
        QDir().mkpath(src);
        // A fixed seed gives the same files in every run. One generator serves all payloads, so
        // each depends on those drawn before it.
        QRandomGenerator rng(7);
        MifWriter writer;
        for (int i = 0; i < 2000; ++i) {
            const QString path =
                src + QStringLiteral("/icon%1.bin").arg(i, 4, 10, QLatin1Char('0'));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(payload(i, rng)) < 0)
                std::abort();
            writer.addFile(path);
        }
        bigMif = dir.filePath("big.mif");
        if (!writer.write(bigMif))
            std::abort();
        // The size of the pack, not of the files in it. The tar run is credited with the same
        // number, so that the two rates compare directly.
        bigBytes = QFile(bigMif).size();
        bigTar = tarOfUnpacked(bigMif, "big");
        themeBytes = QFile(kTheme).size();
        themeTar = tarOfUnpacked(kTheme, "theme");
        QDir().mkpath(dir.filePath("none"));
        emptyTar = dir.filePath("empty.tar");
        writeTar(dir.filePath("none"), emptyTar);
    }

    // The tar holds exactly what the unpacker writes.
    QString tarOfUnpacked(const QString &mif, const QString &name)
    {
        // Kept apart from the folder of freshOutput, which is wiped before each timed run.
        const QString out = dir.filePath(name + "-ref");
        MifUnpacker unpacker;
        if (!unpacker.unpack(mif, out))
            std::abort();
        const QString tar = dir.filePath(name + ".tar");
        if (!writeTar(out, tar))
            std::abort();
        return tar;
    }

    // Empties and recreates the one output folder that the runs share, so the files of an earlier
    // call are gone afterwards. The folder has to exist for tar -C.
    QString freshOutput()
    {
        const QString out = dir.filePath("out");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return out;
    }
};

Fixtures &fixtures()
{
    static Fixtures f;
    return f;
}

void unpack(benchmark::State &state, const QString &mif, qint64 bytes)
{
    Fixtures &f = fixtures();
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = f.freshOutput();
        state.ResumeTiming();
        MifUnpacker unpacker;
        if (!unpacker.unpack(mif, out))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(unpacker.entryCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void untar(benchmark::State &state, const QString &tar, qint64 bytes)
{
    Fixtures &f = fixtures();
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = f.freshOutput();
        state.ResumeTiming();
        // Waits for the process, so its start and exit are timed. The result is negative when tar
        // cannot be started or crashes, and the test for nonzero covers that too.
        const int rc = QProcess::execute(QStringLiteral("tar"), {"-xf", tar, "-C", out});
        if (rc != 0)
            state.SkipWithError("tar failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_UnpackTheme(benchmark::State &s)
{
    unpack(s, kTheme, fixtures().themeBytes);
}
void BM_TarTheme(benchmark::State &s)
{
    untar(s, fixtures().themeTar, fixtures().themeBytes);
}
void BM_Unpack50MB(benchmark::State &s)
{
    unpack(s, fixtures().bigMif, fixtures().bigBytes);
}
void BM_Tar50MB(benchmark::State &s)
{
    untar(s, fixtures().bigTar, fixtures().bigBytes);
}
// What starting tar costs by itself, to read the figures above against.
void BM_TarEmpty(benchmark::State &s)
{
    untar(s, fixtures().emptyTar, 0);
}

// Real time is needed because tar works in a child process, whose CPU time does not count for this
// one. The unpacker is measured the same way to stay comparable.
BENCHMARK(BM_UnpackTheme)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TarTheme)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unpack50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Tar50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TarEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
