/*
 * Gives the fuzz targets their scratch files, the splitting of one input into several parts, and
 * the check that aborts. writeScratch and freshFolder build their paths under scratchFolder, which
 * is created on first use and then shared by the whole process. Files therefore stay from one
 * input to the next until they are overwritten or freshFolder clears them. A target usually cuts
 * its input with splitParts, and may pass one part to planBytes to get the bytes that choose its
 * edits.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace fuzzsupport {

const QString &scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        // Prefers the memory-backed folder when it exists and is writable, as a file is written
        // for nearly every input.
        const QString shm = QStringLiteral("/dev/shm");
        const QString base =
            QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
        auto d = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quillon-fuzz-XXXXXX"));
        // Setting FUZZ_TRACE, to any value, keeps the folder after exit.
        d->setAutoRemove(!qEnvironmentVariableIsSet("FUZZ_TRACE"));
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

// Creates the parent folders first, so a name such as "data/set.ini" works. The file is closed on
// return, which puts the bytes in place before the caller opens the path.
QString writeScratch(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchFolder() + u'/' + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write the scratch file ") + path);
    return path;
}

QString freshFolder(const QString &name)
{
    const QString path = scratchFolder() + u'/' + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Returns maxParts entries for any maxParts of 1 or more, so callers can index without checking.
// With 6 parts and one marker, two are filled and four are empty. The last part takes the rest,
// including further markers.
QList<QByteArray> splitParts(const uint8_t *data, size_t size, int maxParts)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QByteArray marker("\n#==#\n");
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (parts.size() + 1 < maxParts) {
        const qsizetype at = all.indexOf(marker, start);
        if (at < 0)
            break;
        parts << all.mid(start, at - start);
        start = at + marker.size();
    }
    parts << all.mid(start);
    while (parts.size() < maxParts)
        parts << QByteArray();
    return parts;
}

std::vector<uint8_t> planBytes(const QByteArray &givenPlan, const QByteArray &whole)
{
    if (!givenPlan.isEmpty())
        return std::vector<uint8_t>(givenPlan.begin(), givenPlan.end());
    // Seeded from the input itself, so running the same input again repeats the same plan.
    std::mt19937 rng(uint32_t(qHash(whole)));
    std::vector<uint8_t> plan(512);
    for (uint8_t &b : plan)
        b = uint8_t(rng());
    return plan;
}

void ensureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    // Has to be set before the application is constructed, which is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must outlive it; hence the
    // statics.
    static int argc = 1;
    static char name[] = "quillon-fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// Returns an empty string when the folder tags balance, otherwise the first problem found.
QString folderBalanceProblem(const QString &t, const DialectTags &tags)
{
    int depth = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = t.indexOf(u'<', pos);
        if (lt < 0)
            break;
        // Comments are skipped whole, so folder tags inside them do not count.
        if (QStringView(t).mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype close = t.indexOf(QLatin1String("-->"), lt + 4);
            if (close < 0)
                return QStringLiteral("unterminated comment at %1").arg(lt);
            pos = close + 3;
            continue;
        }
        const qsizetype gt = t.indexOf(u'>', lt);
        if (gt < 0)
            return QStringLiteral("unterminated tag at %1").arg(lt);
        const QStringView tag = QStringView(t).mid(lt, gt + 1 - lt);
        // A "<" inside a tag is no XML; the scanner reads such a tag as a
        // comment when it holds "<!--", so balance means nothing there.
        if (tag.indexOf(u'<', 1) >= 0)
            return QStringLiteral("a \"<\" inside the tag at %1").arg(lt);
        // A self-closing folder has no closing tag and leaves the depth alone. Open, close, close
        // runs 1, 0, -1 and is reported at the second close.
        if (tag.startsWith(tags.folderOpen) && !tag.endsWith(QLatin1String("/>")))
            ++depth;
        else if (tag.startsWith(tags.folderClose) && --depth < 0)
            return QStringLiteral("closing tag without start tag at %1").arg(lt);
        pos = gt + 1;
    }
    return depth == 0 ? QString() : QStringLiteral("%1 folders not closed").arg(depth);
}

// abort makes libFuzzer report a crash and keep the input that caused it.
void fail(const QString &what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.toLocal8Bit().constData());
    std::abort();
}

} // namespace fuzzsupport
