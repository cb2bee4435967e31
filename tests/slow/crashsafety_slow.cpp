// quillon-cli killed (SIGKILL) at random moments while it saves in each form
// and while it writes an edit: every file it targets is afterwards either the
// complete old or the complete new one, never a mix or a cut. The number of
// kills per form is QUILLON_CRASH_ROUNDS (a few by default, to keep the suite
// fast; raise it for a thorough run).
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <zip.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

using Snapshot = QMap<QString, QByteArray>; // relative path -> bytes

const QString kExample = QStringLiteral(QUILLON_EXAMPLE_PHONE);

int rounds()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUILLON_CRASH_ROUNDS", &ok);
    return ok && n > 0 ? n : 12;
}

// A zip's entries by name (its bytes differ from run to run by the times).
QByteArray zipContents(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z)
        return QByteArray("<not a whole zip>");
    QMap<QByteArray, QByteArray> entries;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !f) {
            zip_discard(z);
            return QByteArray("<unreadable entry>");
        }
        QByteArray bytes(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            zip_discard(z);
            return QByteArray("<cut entry>");
        }
        entries.insert(QByteArray(st.name), bytes);
    }
    zip_discard(z);
    QByteArray all;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        all += it.key() + '\0' + QByteArray::number(it.value().size()) + '\0' + it.value();
    return all;
}

// The files under root the command targets; the temporary siblings an
// atomic write leaves behind when killed are not among them.
Snapshot snapshot(const QString &root, const QStringList &targets)
{
    Snapshot s;
    for (const QString &rel : targets) {
        const QString path = QDir(root).filePath(rel);
        if (!QFileInfo(path).isFile())
            continue;
        s.insert(rel, rel.endsWith(QLatin1String(".zip")) ? zipContents(path) : readAll(path));
    }
    return s;
}

void restore(const QString &root, const QString &from)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(root).filePath(QDir(from).relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    return files;
}

struct Scenario
{
    QString name;
    QStringList args; // %T stands for the target folder
    QString oldState; // a folder copied into the target before each run
};

QStringList expand(const QStringList &args, const QString &target)
{
    QStringList out;
    for (const QString &a : args)
        out << QString(a).replace(QStringLiteral("%T"), target);
    return out;
}

qint64 runWhole(const QStringList &args, const QString &data)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLON_DATA_DIR"), data);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(QUILLON_CLI_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return t.nsecsElapsed() / 1000;
}

} // namespace

TEST(CrashSafety, KilledSavesAndEditsLeaveTheOldOrTheNewFile)
{
    QTemporaryDir work, data;
    const QString target = work.filePath(QStringLiteral("target"));

    // An older save of another menu in every form is what the target holds.
    const QString olderPhone = work.filePath(QStringLiteral("older"));
    restore(olderPhone, kExample);
    const QString olderMenu =
        olderPhone + QStringLiteral("/Private/200113dd/content/matrixmenudata.xml");
    QByteArray older = readAll(olderMenu);
    older.replace("</menu:data>", "<!-- older -->\r\n</menu:data>");
    writeAll(olderMenu, older);

    const QList<Scenario> scenarios = {
        {QStringLiteral("save folder"), {"save", kExample, "--form", "folder", "--to", "%T"}, {}},
        {QStringLiteral("save zip"),
         {"save", kExample, "--form", "zip", "--to", "%T/menu.zip"},
         {}},
        {QStringLiteral("save xml"),
         {"save", kExample, "--form", "xml", "--to", "%T/menu.xml"},
         {}},
        {QStringLiteral("reorder"),
         {"reorder", "%T/Private/200113dd/content/matrixmenudata.xml", "--tile", "0", "--key",
          "right"},
         {}},
    };
    // The old states: each form saved from the older menu; the edit works on
    // a copy of the example.
    const QList<QStringList> oldStateArgs = {
        {"save", olderPhone, "--form", "folder", "--to", "%T"},
        {"save", olderPhone, "--form", "zip", "--to", "%T/menu.zip"},
        {"save", olderPhone, "--form", "xml", "--to", "%T/menu.xml"},
        {},
    };

    std::mt19937 rng(20261215u);
    int kills = 0;
    // How the kills fell, for the log: before, after or between the files of a save.
    int keptOld = 0, wroteNew = 0, mixed = 0;
    for (int s = 0; s < scenarios.size(); ++s) {
        const Scenario &sc = scenarios[s];
        const QString oldFolder = work.filePath(QStringLiteral("old%1").arg(s));
        if (oldStateArgs[s].isEmpty())
            restore(oldFolder, kExample);
        else if (QDir().mkpath(oldFolder))
            runWhole(expand(oldStateArgs[s], oldFolder), data.path());
        // The complete new state, and how long a whole run takes.
        restore(target, oldFolder);
        const qint64 micros = runWhole(expand(sc.args, target), data.path());
        QStringList targets = filesUnder(target) + filesUnder(oldFolder);
        targets.removeDuplicates();
        const Snapshot newState = snapshot(target, targets);
        const Snapshot oldState = snapshot(oldFolder, targets);
        ASSERT_NE(newState, oldState) << sc.name.toStdString();

        for (int r = 0; r < rounds(); ++r) {
            restore(target, oldFolder);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QUILLON_DATA_DIR"), data.path());
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(QUILLON_CLI_PATH), expand(sc.args, target));
            ASSERT_TRUE(p.waitForStarted());
            const auto delay = std::uniform_int_distribution<qint64>(0, micros * 11 / 10)(rng);
            QThread::usleep(quint64(delay));
            p.kill();
            p.waitForFinished(60000);
            ++kills;
            const Snapshot after = snapshot(target, targets);
            (after == oldState ? keptOld : after == newState ? wroteNew : mixed) += 1;
            for (const QString &rel : targets) {
                const bool same = after.value(rel) == oldState.value(rel) ||
                                  after.value(rel) == newState.value(rel);
                ASSERT_TRUE(same && (after.contains(rel) || !oldState.contains(rel) ||
                                     !newState.contains(rel)))
                    << sc.name.toStdString() << ": " << rel.toStdString() << " after a kill at "
                    << delay << " us is neither the old nor the new file";
            }
        }
    }
    EXPECT_EQ(kills, rounds() * int(scenarios.size()));
    std::printf("%d kills: %d left the old files, %d the new ones, %d a mix of whole files\n",
                kills, keptOld, wroteNew, mixed);
}
