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

void ensureApp()
{
    static int argc = 1;
    static char name[] = "quillon_core_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

TEST(UpdateCheck, VersionTextOutcomes)
{
    LanguagePack strings;
    strings.loadBuiltIn();
    auto text = [&](int n) { return strings.str(n); };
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
        const update::CheckResult r = update::evaluate(c.versionText, text);
        EXPECT_EQ(r.outcome, c.outcome) << c.versionText.toStdString();
        EXPECT_EQ(r.published, c.published) << c.versionText.toStdString();
        EXPECT_EQ(r.message.contains("\rRelease: "), c.releaseMark) << c.versionText.toStdString();
    }
    // The question shows the version word only, never the rest of the file.
    EXPECT_EQ(update::evaluate("1.24 x\r\nmore text", text).message,
              strings.str(12) + " 1.23b\r\r\n" + strings.str(43) + " \rRelease: 1.24\r\r\n" +
                  strings.str(172));
}

update::CheckResult checkAgainst(const QString &base)
{
    QNetworkAccessManager manager;
    update::UpdateChecker checker(manager, {});
    OnlineSettings online;
    online.serverBase = base;
    online.timeoutMs = 5000;
    update::CheckResult result;
    QEventLoop loop;
    QObject::connect(&checker, &update::UpdateChecker::finished, [&](const update::CheckResult &r) {
        result = r;
        loop.quit();
    });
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
        LocalServer server;
        server.write("version.txt", "1.30 2027-01-01");
        ASSERT_TRUE(
            server.start({QStringLiteral("/downloads/files/quillon/version.txt=") + c.scenario}));
        EXPECT_EQ(checkAgainst(server.base()).outcome, c.outcome) << c.scenario;
    }
    const update::CheckResult none = checkAgainst({});
    EXPECT_EQ(none.outcome, update::CheckOutcome::Failed);
    EXPECT_EQ(none.message, OnlineSettings().noServerText());
}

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

release::Manifest manifestOf(const memoryzip::Entries &files, const QString &version)
{
    release::Manifest m{"Quillon", version, {}};
    for (const auto &[path, bytes] : files)
        m.files.append(
            {path, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)});
    return m;
}

SignedRelease makeRelease(const memoryzip::Entries &files, const KeyPair &keys,
                          const QString &version = "1.24")
{
    memoryzip::Entries entries;
    for (const auto &[path, bytes] : files)
        entries.append({"Quillon/" + path, bytes});
    SignedRelease r;
    r.archive = memoryzip::build(entries).value();
    r.manifest = release::writeManifest(manifestOf(files, version));
    r.signature = keys.sign(r.manifest);
    return r;
}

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
    Status status = Status::failure("no answer");
    QEventLoop loop;
    QObject::connect(&download, &ReleaseDownload::finished, [&](bool ok, const QString &error) {
        if (!ok) {
            status = Status::failure(error);
        } else {
            const auto files = release::prepare(download.archive(), download.manifestBytes(),
                                                download.manifest(), folder);
            status = files ? release::install(files.value(), folder) : files.status();
        }
        loop.quit();
    });
    download.start(online);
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
    SignedRelease tamperedFile = good;
    memoryzip::Entries altered = kProgram;
    altered[1].second = "evil library";
    tamperedFile.archive = makeRelease(altered, keys).archive;
    SignedRelease tamperedManifest = good;
    tamperedManifest.manifest.replace("1.24", "1.25");
    SignedRelease unsigned_ = good;
    unsigned_.signature.clear();
    SignedRelease garbled = good;
    garbled.signature = "not a signature";
    const SignedRelease older = makeRelease(kProgram, keys, "1.20");
    const SignedRelease same = makeRelease(kProgram, keys, "1.23b");
    SignedRelease outside = good;
    outside.manifest =
        "product Quillon\nversion 1.24\nfile " + QByteArray(64, 'a') + " 4 ../evil\n";
    outside.signature = keys.sign(outside.manifest);
    SignedRelease extra = good;
    memoryzip::Entries more;
    for (const auto &[p, b] : kProgram)
        more.append({"Quillon/" + p, b});
    more.append(std::pair<QString, QByteArray>("Quillon/unlisted.so", "x"));
    extra.archive = memoryzip::build(more).value();
    const struct
    {
        const char *what;
        SignedRelease r;
        QByteArray key;
        const char *reason; // empty: installs
        bool archiveAsked;
    } cases[] = {
        {"good", good, keys.publicKey, "", true},
        {"base64 signature",
         {good.archive, good.manifest, good.signature.toBase64() + "\n"},
         keys.publicKey,
         "",
         true},
        {"tampered file", tamperedFile, keys.publicKey, "does not match the signed manifest", true},
        {"unlisted file", extra, keys.publicKey, "is not in the signed manifest", true},
        {"tampered manifest", tamperedManifest, keys.publicKey, "signature is for other bytes",
         false},
        {"no signature", unsigned_, keys.publicKey, "signature is missing", false},
        {"garbled signature", garbled, keys.publicKey, "signature is wrong", false},
        {"other key", good, KeyPair().publicKey, "signature is for other bytes", false},
        {"no release key", good, {}, "No release key is set ([Online] ReleaseKey)", false},
        {"older version", older, keys.publicKey, "1.20 is not newer than this program's 1.23b",
         false},
        {"same version", same, keys.publicKey, "a downgrade is refused", false},
        {"path outside", outside, keys.publicKey, "leaves the program folder", false},
    };
    // One server for every case: it reads its files afresh on each request.
    LocalServer server;
    ASSERT_TRUE(server.start());
    for (const auto &c : cases) {
        QFile::remove(server.root() + "/releases/Quillon.manifest.sig");
        serve(server, c.r);
        const qsizetype seen = server.requestLines().size();
        PortableCopy copy;
        const auto before = copy.snapshot();
        const Status s = downloadAndInstall(server, c.key, copy.dir.path());
        const bool installs = QByteArray(c.reason).isEmpty();
        EXPECT_EQ(s.ok(), installs) << c.what << ": " << s.error().toStdString();
        if (!installs) {
            EXPECT_TRUE(s.error().contains(QLatin1String(c.reason)))
                << c.what << ": " << s.error().toStdString();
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
    testsupport::writeAll(
        copy.dir.filePath(release::kInstalledManifest),
        release::writeManifest(
            manifestOf({{"data/eng.lng", "old pack"}, {"data/ukr.lng", "old pack"}}, "1.23b")));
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
    const auto before = copy.snapshot();
    const Status s = release::install({{"quillon", "new program", 0755},
                                       {"plugins/new.so", "new plugin", 0},
                                       {"lib/libcore.so", "new library", 0}},
                                      copy.dir.path());
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.error().contains("rolled back")) << s.error().toStdString();
    EXPECT_EQ(copy.snapshot(), before);
}

// Hostile archives are refused as a whole, however well signed; two
// entries that land on one file refuse the release.
TEST(Release, HostileOrClashingEntriesRefused)
{
    const release::Manifest manifest =
        manifestOf({{"quillon", "p"}, {"a.txt", "x"}, {"sub/x", "x"}}, "1.24");
    const struct
    {
        const char *what;
        QList<memoryzip::Entry> entries;
        const char *reason;
    } cases[] = {
        {"climbs out", {{"Quillon/../evil", false, false, 0, "x"}}, "leaves the program folder"},
        {"climbs out by backslash", {{"Quillon\\..\\..\\evil", false, false, 0, "x"}}, "leaves"},
        {"absolute", {{"/etc/evil", false, false, 0, "x"}}, "absolute"},
        {"drive letter", {{"C:/evil", false, false, 0, "x"}}, "absolute"},
        {"outside the top folder", {{"Other/evil", false, false, 0, "x"}}, "outside"},
        {"symbolic link", {{"Quillon/link", false, true, 0120777, "/etc/passwd"}}, "symbolic link"},
        {"escape sequence", {{"Quillon/\x1b[2Ja", false, false, 0, "x"}}, "control characters"},
        {"case clash",
         {{"Quillon/a.txt", false, false, 0, "x"}, {"QUILLON/A.txt", false, false, 0, "x"}},
         "land on one file"},
        {"clash after normalisation",
         {{"Quillon/sub/x", false, false, 0, "x"}, {"Quillon/sub/./x", false, false, 0, "x"}},
         "land on one file"},
    };
    for (const auto &c : cases) {
        QList<memoryzip::Entry> entries{{"Quillon/quillon", false, false, 0755, "p"}};
        entries += c.entries;
        const auto planned = release::plan(entries, manifest);
        ASSERT_FALSE(planned.ok()) << c.what;
        EXPECT_TRUE(planned.error().contains(QLatin1String(c.reason)))
            << c.what << ": " << planned.error().toStdString();
        EXPECT_FALSE(planned.error().contains('\x1b'));
    }
    // The manifest itself may not name two spellings of one file either.
    const QByteArray h(64, 'a');
    const auto clash = release::parseManifest("product Quillon\nversion 1.24\nfile " + h +
                                              " 1 Quillon.txt\nfile " + h + " 1 quillon.TXT\n");
    ASSERT_FALSE(clash.ok());
    EXPECT_TRUE(clash.error().contains("land on one file"));
}

TEST(Release, NeverWritesThroughASymbolicLink)
{
    PortableCopy copy;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), copy.dir.filePath("plugins")));
    const Status s =
        release::install({{"quillon", "new", 0}, {"plugins/x.so", "evil", 0}}, copy.dir.path());
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(copy.read("quillon"), "old program");
}

TEST(Release, OnlyPortableCopiesUpdateThemselves)
{
    PortableCopy copy;
    EXPECT_TRUE(release::canUpdateInPlace(copy.dir.path()));
    QTemporaryDir bare; // no data folder beside the program: an installed layout
    EXPECT_FALSE(release::canUpdateInPlace(bare.path()));
    EXPECT_FALSE(release::canUpdateInPlace("/usr/bin"));
    // The check names the package manager there, and the missing key here.
    update::CheckResult offered = update::evaluate("1.30 x", {});
    const update::CheckResult packaged =
        update::withInstallRoute(offered, QByteArray(32, 'k'), "/usr/bin");
    EXPECT_FALSE(packaged.downloadable);
    EXPECT_TRUE(packaged.message.contains("package manager"));
    const update::CheckResult keyless = update::withInstallRoute(offered, {}, copy.dir.path());
    EXPECT_FALSE(keyless.downloadable);
    EXPECT_TRUE(keyless.message.contains("[Online] section of set.ini"))
        << keyless.message.toStdString();
    EXPECT_TRUE(keyless.message.contains("ReleaseKey"));
    EXPECT_TRUE(
        update::withInstallRoute(offered, QByteArray(32, 'k'), copy.dir.path()).downloadable);
}

// The maintainer's tools: a key pair, a release folder signed, published
// on the server, and installed by a portable copy holding the public key.
TEST(Release, KeygenSignPublishInstall)
{
    ensureApp();
    QTemporaryDir work;
    const testsupport::CliRun keygen =
        testsupport::runCli({"release", "keygen", "--out", work.filePath("quillon-release")});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err.toStdString();
    const QByteArray publicKey = QByteArray::fromBase64(
        testsupport::readAll(work.filePath("quillon-release.public")).trimmed());
    ASSERT_EQ(publicKey.size(), 32);
    EXPECT_TRUE(keygen.out.contains("ReleaseKey=" + publicKey.toBase64()));
    EXPECT_EQ(testsupport::runCli({"release", "keygen", "--out", work.filePath("quillon-release")})
                  .exitCode,
              1)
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
    QDir::setCurrent(here);
    ASSERT_EQ(signing.exitCode, 0) << signing.err.toStdString();

    LocalServer server;
    for (const char *name : {"Quillon.zip", "Quillon.manifest", "Quillon.manifest.sig"})
        server.write(QStringLiteral("releases/") + name,
                     testsupport::readAll(work.filePath(QStringLiteral("out/") + name)));
    ASSERT_TRUE(server.start());
    PortableCopy copy;
    const Status s = downloadAndInstall(server, publicKey, copy.dir.path());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    EXPECT_EQ(copy.read("quillon"), "signed program");
    EXPECT_EQ(copy.read("lib/libcore.so"), "signed library");
}

TEST(UpdateCheck, AnInstalledCopyNamesTheUpdateAndSaysHowToGetIt)
{
    LanguagePack strings;
    strings.loadBuiltIn();
    const update::CheckResult offered =
        update::evaluate("99.0 x", [&](int n) { return strings.str(n); });
    ASSERT_EQ(offered.outcome, update::CheckOutcome::Available);
    const QByteArray key(release::kPublicKeyBytes, 'k');
    PortableCopy portable;
    QTemporaryDir bare; // installed by hand (cmake --install): no data folder beside it
    const struct
    {
        QString folder;
        bool downloadable;
        const char *says; // empty: the question stays as it was
    } cases[] = {
        {portable.dir.path(), true, ""},
        {QStringLiteral("/usr/bin"), false, "update it through the package manager"},
        {bare.path(), false, "cannot replace itself"},
        {QStringLiteral("/usr/local/bin"), false, "cannot replace itself"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const update::CheckResult r = update::withInstallRoute(offered, key, c.folder);
        EXPECT_EQ(r.outcome, update::CheckOutcome::Available);
        EXPECT_EQ(r.downloadable, c.downloadable);
        EXPECT_TRUE(r.message.contains(QStringLiteral("Release: 99.0"))) << r.message.toStdString();
        if (*c.says)
            EXPECT_TRUE(r.message.contains(QLatin1String(c.says))) << r.message.toStdString();
        else
            EXPECT_EQ(r.message, offered.message);
        EXPECT_EQ(r.message.contains(QLatin1String("package manager")),
                  c.folder == QLatin1String("/usr/bin"));
    }
}

} // namespace
