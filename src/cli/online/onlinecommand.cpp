// quillon-cli sync and quillon-cli update check: the synchronisation run and
// the version check of the editor, printed as lines or JSON. Built as the
// module that the program loads for these two commands only.
#include "base/textcodec.h"
#include "cli/commandline.h"
#include "cli/online/onlinemodule.h"
#include "cli/output.h"
#include "online/network/syncrun.h"
#include "online/network/updatecheck.h"
#include "online/release.h"
#include "online/sharedfiles.h"
#include "options/languagepack.h"
#include "platform/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <optional>
#include <type_traits>

namespace {

// The options of sync and update check in one type. The update check line declares no --dry-run,
// so dryRun stays false there.
struct OnlineArgs
{
    QString dataDir;
    QString server;
    bool dryRun = false;
    bool json = false;
};

OnlineArgs parse(const cli::CommandLine &line)
{
    OnlineArgs a;
    a.dataDir = line.value(QStringLiteral("data"));
    a.server = line.value(QStringLiteral("server"));
    a.dryRun = line.isSet(QStringLiteral("dry-run"));
    a.json = line.isSet(QStringLiteral("json"));
    return a;
}

// The settings of the data folder, with --server over them; a failure is an
// unusable address or no server at all.
Result<OnlineSettings> onlineSettings(const OnlineArgs &a, const QString &dataFolder)
{
    // The stored settings are loaded even when --server is given, because the option replaces the
    // server address alone. Other settings, such as the release key used by the update check,
    // still come from the data folder.
    OnlineSettings s = OnlineSettings::load(dataFolder);
    if (!a.server.isEmpty()) {
        const Result<QString> base = OnlineSettings::checkedBase(a.server);
        if (!base)
            return Result<OnlineSettings>::failure(base.status());
        // Takes the address as checkedBase() returned it, not the text as typed.
        s.serverBase = base.value();
    }
    // Asked after the override, so --server is enough on its own when the data folder names no
    // server.
    if (!s.hasServer())
        return Result<OnlineSettings>::failure(s.noServerMessage());
    return s;
}

// The server for a command, or the refusal already told (exit code 2).
std::optional<OnlineSettings> serverFor(const char *command, const OnlineArgs &a,
                                        const QString &dataFolder)
{
    const Result<OnlineSettings> online = onlineSettings(a, dataFolder);
    if (!online) {
        // The code returned by fail() is dropped on purpose of the empty result: callers see
        // nullopt and return 2 themselves, whatever kind the message has.
        cli::fail(QString::fromLatin1(command), online.status(), 2);
        return std::nullopt;
    }
    return online.value();
}

QJsonArray toJson(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

// Gathers the settings, the texts and the known name lines, lets SyncRun do the work, and prints
// its outcome in one of three ways: as JSON, as the dry run's lists, or just as the log lines
// shown while it runs.
extern "C" Q_DECL_EXPORT int quillonRunSync(const cli::CommandLine &line)
{
    const OnlineArgs a = parse(line);
    const QString dataFolder = platform::resolveDataFolder(a.dataDir);
    const std::optional<OnlineSettings> online = serverFor("sync", a, dataFolder);
    if (!online)
        return 2;
    // The callback in options.text holds a reference to this pack, so it has to outlive the run.
    // Being declared before run, it is destroyed after it.
    LanguagePack strings;
    strings.loadBuiltIn();
    SyncOptions options;
    options.dataFolder = dataFolder;
    options.online = *online;
    options.dryRun = a.dryRun;
    options.text = [&strings](int n) { return strings.str(n); };
    const QString uidsPath = QDir(dataFolder).filePath(QStringLiteral("uids.txt"));
    // A data folder without uids.txt is fine and leaves nameLines empty. A file that exists but
    // cannot be read ends the command before the run starts.
    if (QFileInfo::exists(uidsPath)) {
        Result<QStringList> lines = textcodec::readTextLines(uidsPath);
        if (!lines)
            return cli::fail(uidsPath, lines.status(), 1);
        options.nameLines = lines.take();
    }
    SharedFiles files;
    // options is moved from here and must not be read afterwards; a.dryRun is used below instead.
    SyncRun run(std::move(options), files);
    QStringList log;
    // Connected before run() so that no line is missed. There is no context object, so the lambda
    // is called directly while the signal is emitted, and log is complete when run() returns.
    QObject::connect(&run, &SyncRun::logLine, [&](const Message &message) {
        const QString line = cli::text(message);
        log.append(line);
        // With --json the lines are only collected, because anything printed here would come
        // before the JSON object and spoil the output.
        if (!a.json)
            cli::out(line + QLatin1Char('\n'));
    });
    const SyncOutcome outcome = run.run();
    if (a.json) {
        QJsonObject root{{QStringLiteral("dryRun"), a.dryRun},
                         {QStringLiteral("failed"), outcome.stepFailed},
                         {QStringLiteral("capReached"), outcome.capReached},
                         {QStringLiteral("log"), toJson(log)},
                         {QStringLiteral("appendedLines"), toJson(outcome.appendedLines)},
                         {QStringLiteral("sentLines"), toJson(outcome.sentLines)},
                         {QStringLiteral("fetchedPictures"), toJson(outcome.fetchedPictures)},
                         {QStringLiteral("sentPictures"), toJson(outcome.sentPictures)}};
        cli::out(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
    } else if (a.dryRun) {
        // Prints the count and then each item indented by two spaces: two items give "would
        // append: 2" and two lines, none gives "would append: 0" alone.
        auto section = [](const char *title, const QStringList &items) {
            QString text = QString::fromLatin1(title) + QStringLiteral(": %1\n").arg(items.size());
            for (const QString &item : items)
                text += QStringLiteral("  ") + item + QLatin1Char('\n');
            cli::out(text);
        };
        section("would append", outcome.appendedLines);
        section("would send lines", outcome.sentLines);
        section("would fetch pictures", outcome.fetchedPictures);
        section("would send pictures", outcome.sentPictures);
    }
    // Only a failed step makes the exit code 1. Reaching the cap is reported in the JSON but still
    // counts as success.
    return outcome.stepFailed ? 1 : 0;
}

// Turns the checker's signal into a plain call by waiting in a local event loop, then prints the
// result. Finding an update is not an error: only a failed check returns 1.
extern "C" Q_DECL_EXPORT int quillonRunUpdate(const cli::CommandLine &line)
{
    const OnlineArgs a = parse(line);
    const std::optional<OnlineSettings> online =
        serverFor("update", a, platform::resolveDataFolder(a.dataDir));
    if (!online)
        return 2;
    // Declared before checker, which uses it, so that it is destroyed after it.
    QNetworkAccessManager manager;
    update::UpdateChecker checker(manager);
    update::CheckResult result;
    QEventLoop loop;
    QObject::connect(&checker, &update::UpdateChecker::finished, &loop,
                     [&](const update::CheckResult &r) {
                         // The signal passes a reference, so the result is copied out for use
                         // after the loop has ended.
                         result = r;
                         loop.quit();
                     });
    // The check may end inside start(). The handler's quit() would then come before exec() and
    // have no effect, and the loop would wait for a signal already sent; isRunning() rules that
    // out.
    if (checker.start(*online) && checker.isRunning())
        loop.exec();
    // Has to come before the output, which reads downloadable and the message from the result
    // returned here.
    result = update::withInstallRoute(result, online->releaseKey,
                                      QCoreApplication::applicationDirPath());
    const bool offered = result.outcome == update::CheckOutcome::Available;
    if (a.json) {
        QJsonObject root{
            {QStringLiteral("ownVersion"), update::kOwnVersion},
            {QStringLiteral("publishedVersion"), result.published},
            {QStringLiteral("updateOffered"), offered},
            {QStringLiteral("downloadable"), result.downloadable},
            {QStringLiteral("failed"), result.outcome == update::CheckOutcome::Failed}};
        // The "error" key appears only when there is a detail, so a reader of the JSON has to
        // allow for its absence.
        if (!result.detail.isEmpty())
            root.insert(QStringLiteral("error"), cli::text(result.detail));
        cli::out(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
    } else if (result.outcome == update::CheckOutcome::Failed) {
        // A failure is told on standard error and leaves standard output empty, unlike the JSON
        // form, which prints its object in both cases.
        cli::say(QStringLiteral("update check"), Message(msg::CliUpdateCheckFailed, result.detail));
    } else {
        cli::out(QStringLiteral("published version: %1\nown version: %2\nupdate offered: %3\n")
                     .arg(result.published, update::kOwnVersion,
                          offered ? QStringLiteral("yes") : QStringLiteral("no")));
        if (offered && !result.downloadable)
            cli::out(result.message.argText(2) + QLatin1Char('\n')); // why not here
    }
    return result.outcome == update::CheckOutcome::Failed ? 1 : 0;
}

namespace {
// Creates a file that must not exist yet, so that a key or a release is not overwritten by a
// second run. Failures come back as a Status for the caller to report with the path.
Status writeNew(const QString &path, const QByteArray &bytes, bool secret)
{
    if (QFileInfo::exists(path))
        return Status::failure(Message(msg::CliNotReplaced));
    QFile f(path);
    // NewOnly makes the open itself fail if the file has appeared since the check above. That
    // check remains useful for its clearer message.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(Message(msg::CannotWriteFile, path, f.errorString()));
    // Narrowed to the owner while the file is still empty, before the key text is written into it.
    if (secret)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // QFile buffers what it is given, so an error such as a full disk may show only at the flush;
    // the byte count alone would miss it.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return Status::failure(Message(msg::CannotWriteFile, path, f.errorString()));
    return Status::success();
}

// The options a release command needs, or the refusal told (exit 2).
bool needs(const cli::CommandLine &line, const QStringList &options)
{
    // Stops at the first option missing in the order listed, so one run names one option.
    for (const QString &o : options) {
        if (!line.isSet(o)) {
            cli::fail(line.path(), Message(msg::CliNeedsOption, QStringLiteral("--") + o));
            return false;
        }
    }
    return true;
}
} // namespace

// Makes a key pair and writes it as two Base64 text files named after the prefix: --out k gives
// k.secret and k.public. It then prints the settings lines that users need for the public key.
extern "C" Q_DECL_EXPORT int quillonRunReleaseKeygen(const cli::CommandLine &line)
{
    {
        if (!needs(line, {QStringLiteral("out")}))
            return 2;
        QHash<QString, QString> o{{QStringLiteral("--out"), line.value(QStringLiteral("out"))}};
        const Result<release::KeyPair> keys = release::makeKeyPair();
        if (!keys)
            return cli::fail(line.path(), keys.status(), 1);
        const QString prefix = o.value(QStringLiteral("--out"));
        // Kept without a line break because it is also printed after "ReleaseKey="; the break is
        // added only for the file.
        const QByteArray publicText = keys.value().publicKey.toBase64();
        // The secret file comes first: if it already exists, the command stops before the public
        // one is made.
        const std::pair<QString, QByteArray> files[] = {
            {prefix + QStringLiteral(".secret"), keys.value().secretKey.toBase64() + '\n'},
            {prefix + QStringLiteral(".public"), publicText + '\n'}};
        for (const auto &[path, bytes] : files) {
            // The suffix decides about the narrower permissions. The second path ends in ".public"
            // whatever the prefix is, so it keeps the defaults.
            if (Status s = writeNew(path, bytes, path.endsWith(QLatin1String(".secret"))); !s)
                return cli::fail(path, s, 1);
        }
        // Both values go into one arg() call, which replaces the markers in a single pass, so a
        // prefix that itself contains "%2" is printed as it is.
        cli::out(QStringLiteral("secret key: %1.secret (keep it private)\npublic key: %1.public\n"
                                "users set in set.ini:\n[Online]\nReleaseKey=%2\n")
                     .arg(prefix, QString::fromLatin1(publicText)));
        return 0;
    }
}

// Reads the key, builds the archive and manifest from the folder and signs, all in memory. The
// output folder is made only after the signing has succeeded, so a bad key or folder leaves
// nothing behind there.
extern "C" Q_DECL_EXPORT int quillonRunReleaseSign(const cli::CommandLine &line)
{
    if (!needs(line, {QStringLiteral("version"), QStringLiteral("key"), QStringLiteral("out")}))
        return 2;
    // first() below needs a non-empty list, which the one required operand of the command line
    // ensures.
    const QStringList positional = line.positional();
    QHash<QString, QString> o;
    for (const char *name : {"version", "key", "out"})
        o.insert(QStringLiteral("--") + QLatin1String(name), line.value(QLatin1String(name)));
    QFile keyFile(o.value(QStringLiteral("--key")));
    if (!keyFile.open(QIODevice::ReadOnly))
        return cli::fail(keyFile.fileName(),
                         Message(msg::CannotReadFile, keyFile.fileName(), keyFile.errorString()));
    // Trimming takes off the line break that keygen puts after the Base64 text. At most 4096 bytes
    // are read, and whether the decoded bytes make a usable key is left to release::sign().
    const QByteArray secret = QByteArray::fromBase64(keyFile.read(4096).trimmed());
    const Result<release::Built> built =
        release::buildFromFolder(positional.first(), o.value(QStringLiteral("--version")));
    if (!built)
        return cli::fail(positional.first(), built.status(), 2);
    // The signature is made over the manifest's bytes, so exactly those bytes have to be written
    // below; reformatting them would make the signature fail.
    const Result<QByteArray> signature = release::sign(built.value().manifest, secret);
    if (!signature)
        return cli::fail(keyFile.fileName(), signature.status(), 2);
    const QDir out(o.value(QStringLiteral("--out")));
    // mkpath() makes missing parent folders too and also succeeds when the folder is already
    // there.
    if (!QDir().mkpath(out.path()))
        return cli::fail(out.path(), Message(msg::CliCannotMakeFolder));
    const std::pair<QString, QByteArray> files[] = {
        {out.filePath(QStringLiteral("Quillon.zip")), built.value().archive},
        {out.filePath(QStringLiteral("Quillon.manifest")), built.value().manifest},
        {out.filePath(QStringLiteral("Quillon.manifest.sig")),
         signature.value().toBase64() + '\n'}};
    // writeNew() refuses an existing file, so each release needs an output folder that does not
    // yet hold these three names.
    for (const auto &[path, bytes] : files) {
        if (Status s = writeNew(path, bytes, false); !s)
            return cli::fail(path, s, 1);
    }
    cli::out(QStringLiteral("signed release %1 in %2: Quillon.zip, Quillon.manifest, "
                            "Quillon.manifest.sig\n")
                 .arg(o.value(QStringLiteral("--version")), out.path()));
    return 0;
}

// Both entry points have the module's function type.
static_assert(std::is_same_v<decltype(&quillonRunSync), OnlineCommandFunction>);
// The entry points have C linkage, so their symbol names carry no parameter types. These checks
// stop the build when a signature drifts from the function type the header declares.
static_assert(std::is_same_v<decltype(&quillonRunUpdate), OnlineCommandFunction>);
static_assert(std::is_same_v<decltype(&quillonRunReleaseKeygen), OnlineCommandFunction>);
static_assert(std::is_same_v<decltype(&quillonRunReleaseSign), OnlineCommandFunction>);
