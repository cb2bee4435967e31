/*
 * Tests the route from a version check to an installed release. The first part turns a version
 * text into an offer and asks a local server for such a text. The release tests build an archive,
 * a manifest of sizes and hashes and a signature, serve them, and let downloadAndInstall fetch,
 * prepare and install them into a temporary PortableCopy. Message keys tell one refusal from
 * another, and snapshots taken before and after show whether the folder changed. Network work runs
 * on Qt's event loop, so tests that use it call ensureApp first.
 */
#include "messagesupport.h"
#include "online/localserver.h"
#include "online/memoryzip.h"
#include "online/network/releasedownload.h"
#include "online/network/updatecheck.h"
#include "online/release.h"
#include "options/languagepack.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QEventLoop>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// QCoreApplication refers to argc and argv for as long as it lives, so these are static. The
// instance is left in place for later tests; a second call finds it and creates none, since a
// process may hold only one.
void ensureApp()
{
    static int argc = 1;
    static char name[] = "quillon_core_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The parts of an offer: the version as shown (a release marked as one) and
// how it ends (the question, or why it cannot be downloaded here).
const Message *offerPart(const update::CheckResult &r, int i)
{
    // Gives null for a result that is no three-part offer, so callers test the pointer before they
    // read its key. For an offer, i may be 0 to 2.
    if (r.message.key() != msg::UpdateOffer || r.message.args().size() != 3)
        return nullptr;
    return r.message.args().at(i).message();
}

// The running version is 1.23b, and the letter counts in the order: 1.23a is not newer, 1.23c is.
// The release mark can appear only in an offer, so 1.22 and 1.20 expect none whatever their form,
// while 1.24 and 1.23c have it and 1.25b has not.
TEST(UpdateCheck, VersionTextOutcomes)
{
    const struct
    {
        QString versionText;
        update::CheckOutcome outcome;
        QString published;
        bool releaseMark;
    } cases[] = {
        {"1.23b 2026-12-01", update::CheckOutcome::UpToDate, "1.23b", false},
        {"1.24 2026-12-01", update::CheckOutcome::Available, "1.24", true},
        {"1.25b word", update::CheckOutcome::Available, "1.25b", false},
        {"1.23b", update::CheckOutcome::UpToDate, "1.23b", false}, // the first word, blank or not
        {"1.22 older", update::CheckOutcome::UpToDate, "1.22", false}, // never backwards
        {"1.20", update::CheckOutcome::UpToDate, "1.20", false},
        {"1.23a x", update::CheckOutcome::UpToDate, "1.23a", false},
        {"1.23c x", update::CheckOutcome::Available, "1.23c", true},
        {"garbage here", update::CheckOutcome::Failed, "", false},
    };
    for (const auto &c : cases) {
        const update::CheckResult r = update::evaluate(c.versionText);
        EXPECT_EQ(r.outcome, c.outcome) << c.versionText.toStdString();
        EXPECT_EQ(r.published, c.published) << c.versionText.toStdString();
        const Message *mark = offerPart(r, 1);
        EXPECT_EQ(mark && mark->key() == msg::UpdateReleaseVersion, c.releaseMark)
            << c.versionText.toStdString();
        // The expected key follows from the outcome, so the table needs no column for it. Whatever
        // is neither up to date nor failed must be an offer.
        const msg::Key expected = c.outcome == update::CheckOutcome::UpToDate ? msg::UpdateUpToDate
                                  : c.outcome == update::CheckOutcome::Failed
                                      ? msg::SyncUpdateCheckFailed
                                      : msg::UpdateOffer;
        EXPECT_EQ(r.message.key(), expected) << c.versionText.toStdString();
    }
    // The message only says that the check failed; the cause, a text without a usable version, is
    // in detail.
    EXPECT_EQ(update::evaluate("garbage here").detail.key(), msg::UpdateBadServerVersion);
    // The question shows the version word only, never the rest of the file.
    const update::CheckResult asked = update::evaluate("1.24 x\r\nmore text");
    // The order of the arguments is own version, offered version, ending. offerPart depends on it:
    // index 1 is the offered version and index 2 the ending.
    EXPECT_EQ(asked.message, Message(msg::UpdateOffer, update::kOwnVersion,
                                     Message(msg::UpdateReleaseVersion, "1.24"),
                                     Message(msg::UpdateDownloadQuestion)));
    EXPECT_EQ(messages::render(asked.message, MessageLanguage::English),
              "Your version " + update::kOwnVersion +
                  "\r\r\nA new version is available \rRelease: 1.24\r\r\nDownload?");
}

// Turns the asynchronous check into a plain call by running a local event loop until the checker
// reports. The result is set nowhere but in the signal handler.
update::CheckResult checkAgainst(const QString &base)
{
    QNetworkAccessManager manager;
    update::UpdateChecker checker(manager);
    OnlineSettings online;
    online.serverBase = base;
    online.timeoutMs = 5000;
    update::CheckResult result;
    QEventLoop loop;
    // Connected before start, so that a result reported during start is caught too. The handler
    // writes to locals by reference, which live until this function returns.
    QObject::connect(&checker, &update::UpdateChecker::finished, [&](const update::CheckResult &r) {
        result = r;
        loop.quit();
    });
    // quit() has no effect on a loop that is not running yet. If the check ended inside start,
    // exec would wait for ever, so the loop is entered only while the checker is still busy.
    if (checker.start(online) && checker.isRunning())
        loop.exec();
    return result;
}

TEST(UpdateCheck, AgainstServer)
{
    ensureApp();
    const struct
    {
        const char *scenario;
        update::CheckOutcome outcome;
    } cases[] = {
        {"200", update::CheckOutcome::Available},
        {"404", update::CheckOutcome::Failed},
        {"oversize", update::CheckOutcome::Failed},
        {"drop", update::CheckOutcome::Failed},
    };
    for (const auto &c : cases) {
        // Each case needs a server of its own, because the scenario is bound to the path when the
        // server starts. The file names 1.30, a newer version, in every case, so the way the
        // server answers is all that separates Available from Failed.
        LocalServer server;
        server.write("version.txt", "1.30 2027-01-01");
        ASSERT_TRUE(
            server.start({QStringLiteral("/downloads/files/quillon/version.txt=") + c.scenario}));
        EXPECT_EQ(checkAgainst(server.base()).outcome, c.outcome) << c.scenario;
    }
    // An empty server address is a refusal with its own key and kind, not one more failed
    // transfer.
    const update::CheckResult none = checkAgainst({});
    EXPECT_EQ(none.outcome, update::CheckOutcome::Failed);
    EXPECT_EQ(none.message.key(), msg::NetNoServer);
    EXPECT_EQ(none.message.kind(), MessageKind::Refused);
}

// Each object makes a new pair, so KeyPair().publicKey is a key that does not fit an earlier
// signature. If no pair can be made, the test is marked as failed and both keys stay empty.
// ADD_FAILURE is used because the fatal ASSERT macros cannot be used in a constructor.
struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
    KeyPair()
    {
        const Result<release::KeyPair> k = release::makeKeyPair();
        if (!k.ok())
            ADD_FAILURE() << "libsodium cannot start";
        else
            std::tie(publicKey, secretKey) = std::pair(k.value().publicKey, k.value().secretKey);
    }
    // A failed signing gives an empty signature, which serve() treats as having none.
    QByteArray sign(const QByteArray &message) const
    {
        const Result<QByteArray> sig = release::sign(message, secretKey);
        return sig.ok() ? sig.value() : QByteArray();
    }
};

// A release as the maintainer's tools make it: the program's files under
// the top folder, the manifest of their sizes and hashes, its signature.
struct SignedRelease
{
    QByteArray archive;
    QByteArray manifest;
    QByteArray signature;
};

// Paths stay relative to the program's folder, without the top folder that makeRelease adds in the
// archive: lib/libcore.so here is Quillon/lib/libcore.so there.
release::Manifest manifestOf(const memoryzip::Entries &files, const QString &version)
{
    release::Manifest m{"Quillon", version, {}};
    for (const auto &[path, bytes] : files)
        m.files.append(
            {path, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)});
    return m;
}

// The default version, 1.24, is above the running 1.23b, so a release made without naming a
// version counts as newer.
SignedRelease makeRelease(const memoryzip::Entries &files, const KeyPair &keys,
                          const QString &version = "1.24")
{
    memoryzip::Entries entries;
    for (const auto &[path, bytes] : files)
        entries.append({"Quillon/" + path, bytes});
    SignedRelease r;
    r.archive = memoryzip::build(entries).value();
    r.manifest = release::writeManifest(manifestOf(files, version));
    // The signature covers the exact bytes of the written manifest. Writing must therefore come
    // before signing, and any later change to r.manifest needs a new signature.
    r.signature = keys.sign(r.manifest);
    return r;
}

// Files of an earlier call are written over, but with an empty signature an old signature file
// stays where it is. A caller that uses one server for several releases has to remove it first.
void serve(LocalServer &server, const SignedRelease &r)
{
    server.write("releases/Quillon.zip", r.archive);
    server.write("releases/Quillon.manifest", r.manifest);
    if (!r.signature.isEmpty())
        server.write("releases/Quillon.manifest.sig", r.signature);
}

// A portable copy of the program: its folder with data/ beside the program,
// the user's own files in it.
struct PortableCopy
{
    QTemporaryDir dir;
    PortableCopy()
    {
        QDir(dir.path()).mkpath("data");
        QDir(dir.path()).mkpath("lib");
        testsupport::writeAll(dir.filePath("quillon"), "old program");
        testsupport::writeAll(dir.filePath("lib/libcore.so"), "old library");
        // The contents differ from those kProgram has for the same paths, such as 0x1:mine against
        // 0x9:theirs, so an install that overwrote the user's data would show.
        testsupport::writeAll(dir.filePath("data/uids.txt"), "0x1:mine\r\n");
        testsupport::writeAll(dir.filePath("data/sysuids.txt"), "0x10207a28,learned\r\n");
        testsupport::writeAll(dir.filePath("data/matrix_folders.txt"),
                              "0xa:named from a comment\r\n");
    }
    QByteArray read(const QString &relative) const
    {
        return testsupport::readAll(dir.filePath(relative));
    }
    // Every file and folder with its bytes: the folder byte for byte.
    QMap<QString, QByteArray> snapshot() const
    {
        // Folders are entered too, with a marker as their value, so a folder left behind shows
        // even when it is empty. Keys are relative and hidden entries are included, which lets two
        // snapshots be compared as whole maps.
        QMap<QString, QByteArray> out;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(dir.path()).relativeFilePath(path);
            out.insert(rel,
                       QFileInfo(path).isDir() ? QByteArray("<dir>") : testsupport::readAll(path));
        }
        return out;
    }
};

// Holds the kinds of file an install must tell apart: program files to replace, data files a
// PortableCopy already has, and data/eng.lng, which it lacks.
const memoryzip::Entries kProgram{{"quillon", "new program"},
                                  {"lib/libcore.so", "new library"},
                                  {"data/eng.lng", "pack"},
                                  {"data/uids.txt", "0x9:theirs\r\n"},
                                  {"data/sysuids.txt", "defaults"}};

// Downloads the manifest, its signature and the release from the server,
// then prepares and installs: the whole route of the update window.
Status downloadAndInstall(LocalServer &server, const QByteArray &key, const QString &folder)
{
    QNetworkAccessManager manager;
    ReleaseDownload download(manager);
    OnlineSettings online;
    online.serverBase = server.base();
    online.releaseKey = key;
    online.timeoutMs = 5000;
    // Starts as a failure, so a download that never reports cannot pass for an install.
    Status status = Status::failure(windowText(QStringLiteral("no answer")));
    QEventLoop loop;
    QObject::connect(&download, &ReleaseDownload::finished, [&](bool ok, const Message &error) {
        if (!ok) {
            status = Status::failure(error);
        } else {
            // prepare() checks the archive against the manifest for this folder. install() runs
            // only when that succeeds; otherwise the status of prepare(), with its reason, becomes
            // the result.
            const auto files = release::prepare(download.archive(), download.manifestBytes(),
                                                download.manifest(), folder);
            status = files ? release::install(files.value(), folder) : files.status();
        }
        loop.quit();
    });
    download.start(online);
    // The same guard as in checkAgainst: a refusal may be reported before start returns, and the
    // loop would then never be told to quit.
    if (download.isRunning())
        loop.exec();
    return status;
}

// The signed manifest vouches for every file; anything else is refused
// with its reason named, and the program folder is left byte for byte.
TEST(Release, SignedManifestGuardsTheInstall)
{
    ensureApp();
    const KeyPair keys;
    const SignedRelease good = makeRelease(kProgram, keys);
    // The bad releases start from the good one and change one thing each. Here the archive holds
    // another library, while the manifest and its signature still describe the first.
    SignedRelease tamperedFile = good;
    memoryzip::Entries altered = kProgram;
    altered[1].second = "evil library";
    tamperedFile.archive = makeRelease(altered, keys).archive;
    SignedRelease tamperedManifest = good;
    // Edited after signing, so the signature belongs to other bytes.
    tamperedManifest.manifest.replace("1.24", "1.25");
    SignedRelease unsigned_ = good;
    unsigned_.signature.clear();
    SignedRelease garbled = good;
    garbled.signature = "not a signature";
    // This one and the next are properly signed, so only the version can refuse them: 1.20 is
    // below the running 1.23b, and 1.23b is equal to it.
    const SignedRelease older = makeRelease(kProgram, keys, "1.20");
    const SignedRelease same = makeRelease(kProgram, keys, "1.23b");
    SignedRelease outside = good;
    // Written by hand and then signed with the right key, so the signature holds and the path is
    // what must be refused. The 64 letters have the length of a SHA-256 hash in hex, which keeps
    // the line well formed.
    outside.manifest =
        "product Quillon\nversion 1.24\nfile " + QByteArray(64, 'a') + " 4 ../evil\n";
    outside.signature = keys.sign(outside.manifest);
    SignedRelease extra = good;
    memoryzip::Entries more;
    for (const auto &[p, b] : kProgram)
        more.append({"Quillon/" + p, b});
    // The manifest of the good release does not list this entry, and its signature still holds, so
    // the extra file can be noticed only when the archive is compared with the manifest.
    more.append(std::pair<QString, QByteArray>("Quillon/unlisted.so", "x"));
    extra.archive = memoryzip::build(more).value();
    const struct
    {
        const char *what;
        SignedRelease r;
        QByteArray key;
        msg::Key reason; // KeyCount: installs
        // False where the key, the signature, the version or a path in the manifest already
        // decides: the archive must then not even be requested. Altered or unlisted files come to
        // light only once the archive is there.
        bool archiveAsked;
    } cases[] = {
        {"good", good, keys.publicKey, msg::KeyCount, true},
        {"base64 signature",
         {good.archive, good.manifest, good.signature.toBase64() + "\n"},
         keys.publicKey,
         msg::KeyCount,
         true},
        {"tampered file", tamperedFile, keys.publicKey, msg::ReleaseEntryAltered, true},
        {"unlisted file", extra, keys.publicKey, msg::ReleaseEntryUnlisted, true},
        {"tampered manifest", tamperedManifest, keys.publicKey, msg::ReleaseSignatureWrong, false},
        {"no signature", unsigned_, keys.publicKey, msg::UpdateSignatureNotOnServer, false},
        {"garbled signature", garbled, keys.publicKey, msg::ReleaseSignatureMalformed, false},
        {"other key", good, KeyPair().publicKey, msg::ReleaseSignatureWrong, false},
        {"no release key", good, {}, msg::UpdateNoReleaseKeyDownload, false},
        {"older version", older, keys.publicKey, msg::ReleaseNotNewer, false},
        {"same version", same, keys.publicKey, msg::ReleaseNotNewer, false},
        {"path outside", outside, keys.publicKey, msg::ReleasePathLeaves, false},
    };
    // One server for every case: it reads its files afresh on each request.
    LocalServer server;
    ASSERT_TRUE(server.start());
    for (const auto &c : cases) {
        // serve() does not remove an old signature. Without this line the case with no signature
        // would find the one left by the case before it, which fits the good manifest, and the
        // release would install.
        QFile::remove(server.root() + "/releases/Quillon.manifest.sig");
        serve(server, c.r);
        // The server keeps its request lines across cases. This count lets the check at the end of
        // the loop look only at the requests of the current case.
        const qsizetype seen = server.requestLines().size();
        PortableCopy copy;
        const auto before = copy.snapshot();
        const Status s = downloadAndInstall(server, c.key, copy.dir.path());
        const bool installs = c.reason == msg::KeyCount;
        EXPECT_EQ(s.ok(), installs) << c.what << ": " << s.error().toStdString();
        if (!installs) {
            EXPECT_TRUE(testsupport::mentions(s.message(), c.reason))
                << c.what << ": " << s.error().toStdString();
            // A refusal may leave no trace, not even a staging file or an empty folder, since the
            // snapshot holds both.
            EXPECT_EQ(copy.snapshot(), before) << c.what;
        } else {
            EXPECT_EQ(copy.read("quillon"), "new program");
            EXPECT_EQ(copy.read("lib/libcore.so"), "new library");
            EXPECT_EQ(copy.read("data/eng.lng"), "pack") << "a missing default is added";
            EXPECT_EQ(copy.read("release.manifest"), c.r.manifest);
            // data/ keeps what the user has, byte for byte.
            for (const char *kept :
                 {"data/uids.txt", "data/sysuids.txt", "data/matrix_folders.txt"})
                EXPECT_EQ(copy.read(kept), before.value(kept)) << kept;
            // Files staged or moved aside during an install have .update- in their names. None may
            // remain beside the program once it has succeeded.
            EXPECT_TRUE(QDir(copy.dir.path()).entryList({"*.update-*"}, QDir::Files).isEmpty());
        }
        EXPECT_EQ(server.requestLines().mid(seen).join('\n').contains("Quillon.zip"),
                  c.archiveAsked)
            << c.what;
    }
    for (const QJsonObject &r : server.requests())
        EXPECT_EQ(r.value("user_agent").toString(), "Quillon/1.23b");
}

// A language pack is replaced only while it is the installed release's own
// copy; one the user edited stays, and so does every other data file.
TEST(Release, LanguagePacksReplacedOnlyWhenUnedited)
{
    const KeyPair keys;
    PortableCopy copy;
    testsupport::writeAll(copy.dir.filePath("data/eng.lng"), "old pack");
    testsupport::writeAll(copy.dir.filePath("data/ukr.lng"), "old pack, edited by the user");
    // The installed manifest records both packs as shipped with the bytes "old pack". On disk
    // eng.lng still matches that hash and may be replaced, while ukr.lng differs and so counts as
    // edited.
    testsupport::writeAll(
        copy.dir.filePath(release::kInstalledManifest),
        release::writeManifest(
            manifestOf({{"data/eng.lng", "old pack"}, {"data/ukr.lng", "old pack"}}, "1.23b")));
    // Of the other files, quillon lies outside data/ and passes, sysuids.txt already exists in the
    // copy and drops out, and new.txt is missing there and is added.
    const QList<release::PlannedFile> planned{{"quillon", "new", 0},
                                              {"data/eng.lng", "new pack", 0},
                                              {"data/ukr.lng", "new pack", 0},
                                              {"data/sysuids.txt", "defaults", 0},
                                              {"data/new.txt", "a new default", 0}};
    QStringList kept;
    for (const release::PlannedFile &f : release::keepingUserData(planned, copy.dir.path()))
        kept.append(f.relativePath);
    EXPECT_EQ(kept, QStringList({"quillon", "data/eng.lng", "data/new.txt"}));
}

// A rename that fails half way puts every old file back: the program
// folder is byte for byte as before.
TEST(Release, FailedRenameRolledBack)
{
    PortableCopy copy;
    // The library's aside name is taken by a folder: moving it aside fails
    // after the program itself was already replaced.
    QDir(copy.dir.path()).mkpath("lib/libcore.so.update-old/keep");
    testsupport::writeAll(copy.dir.filePath("lib/libcore.so.update-old/keep/x"), "x");
    // Taken after the blocking folder is made, so that folder is part of the state the rollback
    // must end with.
    const auto before = copy.snapshot();
    // The library stands last so that there is something to undo when it fails. The rollback has
    // to bring back the old program and also remove the new plugin together with its plugins
    // folder, which the copy did not have.
    const Status s = release::install({{"quillon", "new program", 0755},
                                       {"plugins/new.so", "new plugin", 0},
                                       {"lib/libcore.so", "new library", 0}},
                                      copy.dir.path());
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message().key(), msg::InstallCannotMoveAside) << s.error().toStdString();
    EXPECT_EQ(copy.snapshot(), before);
}

// Hostile archives are refused as a whole, however well signed; two
// entries that land on one file refuse the release.
TEST(Release, HostileOrClashingEntriesRefused)
{
    // Lists a.txt and sub/x so that the clash cases are refused for the clash and not as unlisted
    // files.
    const release::Manifest manifest =
        manifestOf({{"quillon", "p"}, {"a.txt", "x"}, {"sub/x", "x"}}, "1.24");
    const struct
    {
        const char *what;
        QList<memoryzip::Entry> entries;
        msg::Key reason;
    } cases[] = {
        {"climbs out", {{"Quillon/../evil", false, false, 0, "x"}}, msg::ReleasePathLeaves},
        {"climbs out by backslash",
         {{"Quillon\\..\\..\\evil", false, false, 0, "x"}},
         msg::ReleasePathLeaves},
        {"absolute", {{"/etc/evil", false, false, 0, "x"}}, msg::ReleasePathAbsolute},
        {"drive letter", {{"C:/evil", false, false, 0, "x"}}, msg::ReleasePathAbsolute},
        {"outside the top folder",
         {{"Other/evil", false, false, 0, "x"}},
         msg::ReleaseEntryOutside},
        {"symbolic link",
         {{"Quillon/link", false, true, 0120777, "/etc/passwd"}},
         msg::ReleaseEntrySymlink},
        {"escape sequence", {{"Quillon/\x1b[2Ja", false, false, 0, "x"}}, msg::ReleasePathControls},
        {"case clash",
         {{"Quillon/a.txt", false, false, 0, "x"}, {"QUILLON/A.txt", false, false, 0, "x"}},
         msg::ReleaseHoldsClash},
        {"clash after normalisation",
         {{"Quillon/sub/x", false, false, 0, "x"}, {"Quillon/sub/./x", false, false, 0, "x"}},
         msg::ReleaseHoldsClash},
    };
    for (const auto &c : cases) {
        // A valid entry that matches the manifest opens every case, so the refusal is due to what
        // follows it and takes the valid entry along. In the last case sub/./x becomes sub/x once
        // the path is normalised, a name already taken.
        QList<memoryzip::Entry> entries{{"Quillon/quillon", false, false, 0755, "p"}};
        entries += c.entries;
        const auto planned = release::plan(entries, manifest);
        ASSERT_FALSE(planned.ok()) << c.what;
        EXPECT_TRUE(testsupport::mentions(planned.message(), c.reason))
            << c.what << ": " << planned.error().toStdString();
        // An entry's name can end up in the error text, so its raw escape character must not get
        // through to whatever displays the error.
        EXPECT_FALSE(planned.error().contains('\x1b'));
    }
    // The manifest itself may not name two spellings of one file either.
    const QByteArray h(64, 'a');
    // Both lines have the same size and hash, so only the names, which are equal once case is
    // ignored, can make this manifest fail.
    const auto clash = release::parseManifest("product Quillon\nversion 1.24\nfile " + h +
                                              " 1 Quillon.txt\nfile " + h + " 1 quillon.TXT\n");
    ASSERT_FALSE(clash.ok());
    EXPECT_EQ(clash.message().key(), msg::ReleaseNamesClash);
}

TEST(Release, NeverWritesThroughASymbolicLink)
{
    PortableCopy copy;
    QTemporaryDir elsewhere;
    // The copy's plugins folder is now a link, so writing plugins/x.so through it would put the
    // file into elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere.path(), copy.dir.filePath("plugins")));
    const Status s =
        release::install({{"quillon", "new", 0}, {"plugins/x.so", "evil", 0}}, copy.dir.path());
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // quillon stands first in the list and has nothing wrong with it, yet it must keep its old
    // bytes: one refused file stops the whole install.
    EXPECT_EQ(copy.read("quillon"), "old program");
}

// A file that cannot be staged (its staging name is taken by a folder) stops
// the install before any old file is touched.
TEST(Release, AStagingWriteFailureChangesNothing)
{
    PortableCopy copy;
    ASSERT_TRUE(QDir(copy.dir.path()).mkpath("lib/libcore.so.update-new/keep"));
    const auto before = copy.snapshot();
    const Status s = release::install(
        {{"quillon", "new program", 0755}, {"lib/libcore.so", "new library", 0}}, copy.dir.path());
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message().key(), msg::InstallCannotWrite) << s.error().toStdString();
    EXPECT_EQ(s.kind(), MessageKind::WriteFailed);
    // quillon comes first and could be staged, so equal snapshots also show that no staged copy of
    // it stays behind when the library cannot be written.
    EXPECT_EQ(copy.snapshot(), before);
}

TEST(Release, OnlyPortableCopiesUpdateThemselves)
{
    PortableCopy copy;
    EXPECT_TRUE(release::canUpdateInPlace(copy.dir.path()));
    QTemporaryDir bare; // no data folder beside the program: an installed layout
    EXPECT_FALSE(release::canUpdateInPlace(bare.path()));
    EXPECT_FALSE(release::canUpdateInPlace("/usr/bin"));
    // The check names the package manager there, and the missing key here.
    update::CheckResult offered = update::evaluate("1.30 x");
    // The two causes are tested apart: here a key is present and the folder is the obstacle, while
    // the keyless case below has a portable folder and lacks only the key.
    const update::CheckResult packaged =
        update::withInstallRoute(offered, QByteArray(32, 'k'), "/usr/bin");
    EXPECT_FALSE(packaged.downloadable);
    // Has to be an ASSERT, because the next line reads through the pointer, which is null when the
    // message is not an offer.
    ASSERT_TRUE(offerPart(packaged, 2));
    EXPECT_EQ(offerPart(packaged, 2)->key(), msg::UpdateByPackageManager);
    const update::CheckResult keyless = update::withInstallRoute(offered, {}, copy.dir.path());
    EXPECT_FALSE(keyless.downloadable);
    ASSERT_TRUE(offerPart(keyless, 2));
    EXPECT_EQ(offerPart(keyless, 2)->key(), msg::UpdateNoReleaseKey);
    EXPECT_TRUE(
        update::withInstallRoute(offered, QByteArray(32, 'k'), copy.dir.path()).downloadable);
}

// The maintainer's tools: a key pair, a release folder signed, published
// on the server, and installed by a portable copy holding the public key.
TEST(Release, KeygenSignPublishInstall)
{
    ensureApp();
    QTemporaryDir work;
    // The value after --out is a stem: the key files are found under it with the endings .public
    // and .secret, and the steps below read both.
    const testsupport::CliRun keygen =
        testsupport::runCli({"release", "keygen", "--out", work.filePath("quillon-release")});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err.toStdString();
    // The file holds the key as base64 text, perhaps with a line end, hence the trimming. Decoded
    // it must be 32 bytes, and the command also prints the same base64 text after ReleaseKey=.
    const QByteArray publicKey = QByteArray::fromBase64(
        testsupport::readAll(work.filePath("quillon-release.public")).trimmed());
    ASSERT_EQ(publicKey.size(), 32);
    EXPECT_TRUE(keygen.out.contains("ReleaseKey=" + publicKey.toBase64()));
    // Refused, as every command refuses to write over a file that is there.
    EXPECT_EQ(testsupport::runCli({"release", "keygen", "--out", work.filePath("quillon-release")})
                  .exitCode,
              2)
        << "an existing key is never replaced";

    QDir(work.path()).mkpath("folder/lib");
    testsupport::writeAll(work.filePath("folder/quillon"), "signed program");
    testsupport::writeAll(work.filePath("folder/lib/libcore.so"), "signed library");
    // A relative release folder, as a maintainer types it.
    const QString here = QDir::currentPath();
    QDir::setCurrent(work.path());
    const testsupport::CliRun signing = testsupport::runCli(
        {"release", "sign", "folder", "--version", "1.30", "--key",
         work.filePath("quillon-release.secret"), "--out", work.filePath("out")});
    // The current directory belongs to the whole process. It is put back before the exit code is
    // asserted, because a failed ASSERT leaves the test at once, and later tests would then run
    // from a temporary folder that has been deleted.
    QDir::setCurrent(here);
    ASSERT_EQ(signing.exitCode, 0) << signing.err.toStdString();

    LocalServer server;
    for (const char *name : {"Quillon.zip", "Quillon.manifest", "Quillon.manifest.sig"})
        server.write(QStringLiteral("releases/") + name,
                     testsupport::readAll(work.filePath(QStringLiteral("out/") + name)));
    ASSERT_TRUE(server.start());
    PortableCopy copy;
    // The version signed above, 1.30, is newer than the running 1.23b. With an equal or lower one
    // this install would be refused although the signature is right.
    const Status s = downloadAndInstall(server, publicKey, copy.dir.path());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    EXPECT_EQ(copy.read("quillon"), "signed program");
    EXPECT_EQ(copy.read("lib/libcore.so"), "signed library");
}

TEST(UpdateCheck, AnInstalledCopyNamesTheUpdateAndSaysHowToGetIt)
{
    const update::CheckResult offered = update::evaluate("99.0 x");
    ASSERT_EQ(offered.outcome, update::CheckOutcome::Available);
    // The key has the proper length in every row, so the folder alone decides how the offer ends.
    const QByteArray key(release::kPublicKeyBytes, 'k');
    PortableCopy portable;
    QTemporaryDir bare; // installed by hand (cmake --install): no data folder beside it
    // /usr/bin is treated as belonging to the package manager, but /usr/local/bin is not: it gets
    // the same answer as a bare folder without data/ beside the program.
    const struct
    {
        QString folder;
        bool downloadable;
        msg::Key says; // how the offer ends
    } cases[] = {
        {portable.dir.path(), true, msg::UpdateDownloadQuestion},
        {QStringLiteral("/usr/bin"), false, msg::UpdateByPackageManager},
        {bare.path(), false, msg::UpdateCannotReplaceItself},
        {QStringLiteral("/usr/local/bin"), false, msg::UpdateCannotReplaceItself},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const update::CheckResult r = update::withInstallRoute(offered, key, c.folder);
        EXPECT_EQ(r.outcome, update::CheckOutcome::Available);
        EXPECT_EQ(r.downloadable, c.downloadable);
        ASSERT_TRUE(offerPart(r, 1) && offerPart(r, 2));
        EXPECT_EQ(*offerPart(r, 1), Message(msg::UpdateReleaseVersion, "99.0"));
        EXPECT_EQ(offerPart(r, 2)->key(), c.says);
        // A copy that can update itself keeps the message of evaluate() whole. For the others the
        // offered version stays, but the question gives way to an explanation whose first argument
        // is the folder concerned.
        if (c.downloadable)
            EXPECT_EQ(r.message, offered.message);
        else
            EXPECT_EQ(offerPart(r, 2)->argText(0), c.folder);
    }
}

} // namespace
