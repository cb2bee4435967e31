#include "online/localserver.h"
#include "online/memoryzip.h"
#include "online/release.h"
#include "online/releasedownload.h"
#include "online/updatecheck.h"
#include "options/languagepack.h"
#include "testsupport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>
#include <sodium.h>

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
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
    KeyPair()
    {
        if (sodium_init() < 0)
            ADD_FAILURE() << "libsodium cannot start";
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray sig(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             quint64(message.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return sig;
    }
};

QByteArray releaseArchive(const memoryzip::Entries &entries)
{
    const Result<QByteArray> zip = memoryzip::build(entries);
    return zip ? zip.value() : QByteArray();
}

// A portable copy of the program: its folder with data/ beside the program.
struct PortableCopy
{
    QTemporaryDir dir;
    PortableCopy()
    {
        QDir(dir.path()).mkpath("data");
        testsupport::writeAll(dir.filePath("quillon"), "old program");
        testsupport::writeAll(dir.filePath("data/uids.txt"), "0x1:mine\r\n");
    }
    QByteArray read(const QString &relative) const
    {
        return testsupport::readAll(dir.filePath(relative));
    }
};

const memoryzip::Entries kGoodRelease{{"Quillon/quillon", "new program"},
                                      {"QUILLON\\data\\eng.lng", "pack"},
                                      {"Quillon/data/uids.txt", "0x9:theirs\r\n"}};

// Downloads the release and its signature from the server, then verifies
// and installs: the whole route of the update window.
Status downloadAndInstall(LocalServer &server, const QByteArray &key, const QString &folder)
{
    QNetworkAccessManager manager;
    ReleaseDownload download(manager);
    OnlineSettings online;
    online.serverBase = server.base();
    online.timeoutMs = 5000;
    Status status = Status::failure("no answer");
    QEventLoop loop;
    QObject::connect(&download, &ReleaseDownload::finished, [&](bool ok, const QString &error) {
        status =
            ok ? release::verifyAndInstall(download.archive(), download.signature(), key, folder)
               : Status::failure(error);
        loop.quit();
    });
    download.start(online);
    loop.exec();
    return status;
}

TEST(Release, SignedReleaseInstallsAndRefusalsWriteNothing)
{
    ensureApp();
    const KeyPair keys;
    const QByteArray good = releaseArchive(kGoodRelease);
    QByteArray tampered = good;
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
    const struct
    {
        const char *what;
        QByteArray archive;
        QByteArray signature; // empty: no .sig on the server
        QByteArray key;
        bool installs;
    } cases[] = {
        {"good, raw signature", good, keys.sign(good), keys.publicKey, true},
        {"good, base64 signature", good, keys.sign(good).toBase64() + "\n", keys.publicKey, true},
        {"tampered", tampered, keys.sign(good), keys.publicKey, false},
        {"unsigned", good, {}, keys.publicKey, false},
        {"no release key", good, keys.sign(good), {}, false},
        {"other key", good, keys.sign(good), KeyPair().publicKey, false},
    };
    for (const auto &c : cases) {
        LocalServer server;
        server.write("releases/Quillon.zip", c.archive);
        if (!c.signature.isEmpty())
            server.write("releases/Quillon.zip.sig", c.signature);
        ASSERT_TRUE(server.start());
        PortableCopy copy;
        const Status s = downloadAndInstall(server, c.key, copy.dir.path());
        EXPECT_EQ(s.ok, c.installs) << c.what << ": " << s.error.toStdString();
        EXPECT_EQ(copy.read("quillon"), c.installs ? "new program" : "old program") << c.what;
        EXPECT_EQ(copy.read("data/eng.lng"), c.installs ? "pack" : "") << c.what;
        // The user's own files are never replaced.
        EXPECT_EQ(copy.read("data/uids.txt"), "0x1:mine\r\n") << c.what;
        EXPECT_EQ(QDir(copy.dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                  QStringList{"quillon"})
            << c.what << ": no staged file is left";
    }
}

// Hostile archives are refused as a whole, however well signed.
TEST(Release, HostileEntriesRefused)
{
    const struct
    {
        const char *what;
        memoryzip::Entry entry;
    } cases[] = {
        {"climbs out", {"Quillon/../evil", false, false, 0, "x"}},
        {"climbs out by backslash", {"Quillon\\..\\..\\evil", false, false, 0, "x"}},
        {"absolute", {"/etc/evil", false, false, 0, "x"}},
        {"drive letter", {"C:/evil", false, false, 0, "x"}},
        {"outside the top folder", {"Other/evil", false, false, 0, "x"}},
        {"symbolic link", {"Quillon/link", false, true, 0120777, "/etc/passwd"}},
    };
    for (const auto &c : cases) {
        const auto planned = release::plan({{"Quillon/quillon", false, false, 0755, "p"}, c.entry});
        EXPECT_FALSE(planned.ok()) << c.what;
    }
    const auto fine = release::plan({{"quillon/sub/./x", false, false, 0, "x"}});
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(fine.value().first().relativePath, "sub/x");
}

TEST(Release, NeverWritesThroughASymbolicLink)
{
    PortableCopy copy;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), copy.dir.filePath("lib")));
    const Status s =
        release::install({{"quillon", "new", 0}, {"lib/x.so", "evil", 0}}, copy.dir.path());
    EXPECT_FALSE(s.ok);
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
