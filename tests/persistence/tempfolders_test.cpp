// Tests of the per-editor temporary folders and of the guarded folder
// remover, on real folders, links and locks.
#include "persistence/tempfolders.h"
#include "platform/removedir.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// QFileInfo::exists follows a link and answers false when its target is missing. The second test
// makes a dangling link count as present, which the checks for removed links need.
bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// The id of a process that has ended.
qint64 deadPid()
{
    // Runs the Unix command true, which ends at once. The id is read before waiting for the end,
    // because QProcess reports 0 once the process is no longer running.
    QProcess p;
    p.start(QStringLiteral("true"), {});
    EXPECT_TRUE(p.waitForStarted());
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// A lock file as an editor that crashed leaves it: this machine, this
// program, a process that no longer runs.
void writeStaleLock(const QString &lockPath)
{
    QByteArray content;
    {
        // A real lock is taken first so that QLockFile itself writes the content in its own
        // format. It is read while held, since unlock deletes the file.
        QLockFile live(lockPath);
        ASSERT_TRUE(live.tryLock(0));
        content = readAll(lockPath);
        live.unlock();
    }
    // The process id is the first line of a lock file. Only that line is replaced, and the text
    // from the line break on stays, so the program and machine still match.
    const qsizetype eol = content.indexOf('\n');
    ASSERT_GT(eol, 0);
    content = QByteArray::number(deadPid()) + content.mid(eol);
    writeAll(lockPath, content);
}

bool isHeld(const QString &lockPath)
{
    QLockFile probe(lockPath);
    // Zero turns off staleness by age, so an old lock whose process still runs counts as held. A
    // probe that gets the lock gives it back at once.
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return true;
}

} // namespace

TEST(TempFolders, OwnFolderIsLockedEmptiedAndRemoved)
{
    QTemporaryDir data;
    InstanceTempFolder temp;
    ASSERT_TRUE(temp.create(data.path()));
    const QString folder = temp.path();
    // The folder lies directly in the data folder, not deeper, which is where the cleanup by name
    // is run.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(data.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("temp_")));
    // The lock file lies beside the folder, not in it, so emptying the folder does not give up the
    // ownership.
    EXPECT_TRUE(isHeld(folder + ".lock"));

    writeAll(folder + "/save/Private/a.txt", "x");
    writeAll(folder + "/hiddenuidsfile_tmp.txt", "y");
    ASSERT_TRUE(temp.empty());
    // Hidden and system entries are asked for explicitly, because a folder that holds only such
    // files would otherwise look empty.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot));
    EXPECT_TRUE(isHeld(folder + ".lock")); // still this editor's

    // A second editor in the same data folder gets its own folder and leaves ours.
    InstanceTempFolder second;
    ASSERT_TRUE(second.create(data.path()));
    EXPECT_NE(second.path(), folder);
    // Run while both editors hold their locks, so the cleanup has to pass over the folders of
    // either.
    tempfolders::removeStaleTempFolders(data.path());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    ASSERT_TRUE(temp.remove());
    EXPECT_FALSE(exists(folder));
    EXPECT_FALSE(exists(folder + ".lock"));
    EXPECT_TRUE(QFileInfo(second.path()).isDir());
}

TEST(TempFolders, StartupRemovesOnlyFoldersWhoseOwnerIsGone)
{
    QTemporaryDir data;
    const QDir d(data.path());
    // Makes a folder with one file in it, so that each removal has to delete content too, and
    // returns its path.
    auto folderWithFile = [&](const QString &name) {
        writeAll(d.filePath(name + "/file.txt"), "scratch");
        return d.filePath(name);
    };
    InstanceTempFolder running;
    ASSERT_TRUE(running.create(data.path()));
    writeAll(running.path() + "/import.xml", "in use");

    const QString held = folderWithFile("temp_heldby");
    QLockFile otherEditor(held + ".lock"); // another editor, alive
    ASSERT_TRUE(otherEditor.tryLock(0));
    const QString dead = folderWithFile("temp_dead01");
    writeStaleLock(dead + ".lock");
    const QString noLock = folderWithFile("temp_nolock");
    const QString oldStyle = folderWithFile("old_temp_x");
    // A lock without a folder, as is left when only the folder was removed. The cleanup has to
    // delete it as well.
    const QString orphanLock = d.filePath("temp_orphan.lock");
    writeStaleLock(orphanLock);
    // This name has no lock to tell who uses it, so it is kept as long as some editor is alive and
    // goes only in the second cleanup.
    const QString legacy = folderWithFile("temp");
    // A file whose name contains temp_, while the folder made below begins with temp but lacks the
    // underscore. Neither may be taken for a temporary folder.
    const QString notes = d.filePath("notes_temp_.txt");
    writeAll(notes, "a file, not a folder");
    const QString other = folderWithFile("temporary");

    tempfolders::Cleanup first = tempfolders::removeStaleTempFolders(data.path());
    EXPECT_TRUE(first.failures.isEmpty())
        << messages::renderAll(first.failures, QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(first.liveOwners);
    for (const QString &gone : {dead, dead + ".lock", noLock, oldStyle, orphanLock})
        EXPECT_FALSE(exists(gone)) << gone.toStdString();
    for (const QString &kept : {running.path() + "/import.xml", held + "/file.txt",
                                legacy + "/file.txt", notes, other + "/file.txt"})
        EXPECT_TRUE(exists(kept)) << kept.toStdString();
    EXPECT_TRUE(isHeld(running.path() + ".lock"));

    // Once no editor runs, the legacy folder goes too, and so does a folder
    // whose owner ended normally but could not remove it.
    otherEditor.unlock();
    // Both locks have to be gone before the second cleanup, or liveOwners would stay true and the
    // legacy folder would be kept. Unlocking deleted the lock file of temp_heldby, so that folder
    // now looks like temp_nolock.
    ASSERT_TRUE(running.remove());
    const tempfolders::Cleanup second = tempfolders::removeStaleTempFolders(data.path());
    EXPECT_FALSE(second.liveOwners);
    EXPECT_FALSE(exists(legacy));
    EXPECT_FALSE(exists(held));
    EXPECT_TRUE(exists(notes));
    EXPECT_TRUE(exists(other + "/file.txt"));
}

TEST(TempFolders, ALinkNamedLikeATempFolderLosesOnlyTheLink)
{
    QTemporaryDir data;
    QTemporaryDir outside;
    writeAll(outside.filePath("precious.txt"), "keep");
    const QString link = QDir(data.path()).filePath("temp_link");
    ASSERT_TRUE(QFile::link(outside.path(), link));
    // The legacy name is tried as a link as well. No editor runs in this test, so nothing holds
    // back its removal.
    const QString legacyLink = QDir(data.path()).filePath("temp");
    ASSERT_TRUE(QFile::link(outside.path(), legacyLink));

    tempfolders::removeStaleTempFolders(data.path());
    EXPECT_FALSE(exists(link));
    EXPECT_FALSE(exists(legacyLink));
    EXPECT_EQ(readAll(outside.filePath("precious.txt")), QByteArray("keep"));
}

TEST(TempRemoveDir, RefusesEverythingNotStrictlyInsideARoot)
{
    QTemporaryDir base;
    const QDir b(base.path());
    const QString root = b.filePath("data");
    const QString sibling = b.filePath("datasibling");
    writeAll(root + "/inside/f.txt", "1");
    writeAll(sibling + "/f.txt", "2");
    writeAll(b.filePath("outside/victim/f.txt"), "3");
    // Makes a path that lies inside the root by its text but outside once the link is resolved.
    // Comparing text alone would let root/link/victim through.
    ASSERT_TRUE(QFile::link(b.filePath("outside"), root + "/link"));

    const QString refused[] = {
        root,                         // the root itself
        root + "/",                   //
        root + "/inside/..",          // the root again
        root + "/..",                 // its parent
        sibling,                      // a name that merely starts like the root
        root + "/../outside",         // out through ..
        root + "/link/victim",        // out through a link inside the root
        b.filePath("outside/victim"), // plainly elsewhere
        QString(),
    };
    for (const QString &path : refused)
        EXPECT_FALSE(removeOwnedTree(path, {root})) << path.toStdString();
    // With no roots given nothing counts as inside, so even a folder that would otherwise be
    // removable is refused.
    EXPECT_FALSE(removeOwnedTree(root + "/inside", {}));
    EXPECT_TRUE(exists(root + "/inside/f.txt"));
    EXPECT_TRUE(exists(sibling + "/f.txt"));
    EXPECT_TRUE(exists(b.filePath("outside/victim/f.txt")));

    // The root given through a link of its own still works.
    ASSERT_TRUE(QFile::link(root, b.filePath("rootlink")));
    // The path and the root are spelled differently here but lead to the same place, so both have
    // to be resolved before they are compared.
    EXPECT_TRUE(removeOwnedTree(root + "/inside", {b.filePath("rootlink")}));
    EXPECT_FALSE(exists(root + "/inside"));
    // A path inside the root that does not exist counts as success, so a repeated removal is not
    // an error.
    EXPECT_TRUE(removeOwnedTree(root + "/never-was", {root}));
}

TEST(TempRemoveDir, LinksAreRemovedNeverFollowed)
{
    QTemporaryDir base;
    const QDir b(base.path());
    const QString root = b.filePath("data");
    writeAll(b.filePath("outside/sub/f.txt"), "keep");
    writeAll(b.filePath("outside/g.txt"), "keep");
    const QString tree = root + "/temp_x";
    writeAll(tree + "/own.txt", "scratch");
    // Three kinds of link inside the tree: to a folder, to a file and to nothing. The last has to
    // be removed although its target cannot be found.
    ASSERT_TRUE(QFile::link(b.filePath("outside"), tree + "/dirlink"));
    ASSERT_TRUE(QFile::link(b.filePath("outside/g.txt"), tree + "/filelink"));
    ASSERT_TRUE(QFile::link(b.filePath("nothing-here"), tree + "/dangling"));
    ASSERT_TRUE(QFile::link(b.filePath("outside"), root + "/toplink"));

    EXPECT_TRUE(removeOwnedTree(tree, {root}));
    // Here the path given is itself a link. It lies inside the root and only the link goes,
    // whereas a path that leads on through a link is refused.
    EXPECT_TRUE(removeOwnedTree(root + "/toplink", {root}));
    EXPECT_FALSE(exists(tree));
    EXPECT_FALSE(exists(root + "/toplink"));
    EXPECT_EQ(readAll(b.filePath("outside/sub/f.txt")), QByteArray("keep"));
    EXPECT_EQ(readAll(b.filePath("outside/g.txt")), QByteArray("keep"));
}

// Fails without the permission change only for an ordinary user: root may
// unlink in read-only folders anyway.
TEST(TempRemoveDir, ReadOnlyEntriesAreMadeWritable)
{
    QTemporaryDir data;
    const QString tree = data.filePath("temp_ro");
    writeAll(tree + "/locked/deeper/f.txt", "x");
    writeAll(tree + "/g.txt", "y");
    const auto readOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // The execute bits stay, since without them a folder could not be entered. What is missing is
    // the write bit, which Unix needs on a folder to delete its entries, so changing the files
    // alone would not be enough.
    const auto readOnlyDir = readOnlyFile | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(tree + "/locked/deeper/f.txt", readOnlyFile);
    QFile::setPermissions(tree + "/g.txt", readOnlyFile);
    QFile::setPermissions(tree + "/locked/deeper", readOnlyDir);
    QFile::setPermissions(tree + "/locked", readOnlyDir);
    // The top folder is read-only too, so the remover has to restore access at every level,
    // beginning with the path it was given.
    QFile::setPermissions(tree, readOnlyDir);

    const Status removed = removeOwnedTree(tree, {data.path()});
    EXPECT_TRUE(removed) << removed.error().toStdString();
    EXPECT_FALSE(exists(tree));
}
