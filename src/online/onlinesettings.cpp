/*
 * Builds the online settings from set.ini and then lets two environment variables override the
 * server address and the timeout. Both load() and saveServer() pass a non-blank address through
 * checkedBase(), so the same rules hold whether it is read or written. A refused address leaves
 * serverBase empty and its reason in serverProblem, which noServerMessage() later uses. The two
 * savers share updateSetIni(), which reads the file, applies one change and saves it again.
 */
#include "online/onlinesettings.h"

#include "base/inifile.h"
#include "platform/datafolder.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <functional>
#include <limits>

using setini::Key;

const char *const OnlineSettings::kBuiltInReleaseKey = "";

namespace {
const QString kServerVariable = QStringLiteral("QUILLON_SERVER_BASE");
const QString kTimeoutVariable = QStringLiteral("QUILLON_NET_TIMEOUT_MS");

QString setIniPath(const QString &dataFolder)
{
    return platform::dataFile(dataFolder, QString::fromLatin1(setini::kFileName));
}

// A key without a usable number takes the default from set.ini's table, so callers need no
// fallback of their own.
int numberOf(const IniFile &ini, Key key)
{
    return setini::number(ini, key).value_or(setini::defaultNumber(key));
}
} // namespace

Result<QString> OnlineSettings::checkedBase(const QString &text)
{
    QString base = text.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // url() simply glues a path to the end of the base, so a query or fragment here would swallow
    // that path.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return Result<QString>::failure(Message(msg::ServerAddressRefused, text));
    return base;
}

QUrl OnlineSettings::checkedPage(const QString &text)
{
    const QUrl page(text.trimmed(), QUrl::StrictMode);
    if (page.isValid() && !page.host().isEmpty() &&
        (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http")))
        return page;
    return {};
}

OnlineSettings OnlineSettings::load(const QString &dataFolder)
{
    OnlineSettings s;
    s.releaseKey = QByteArray::fromBase64(kBuiltInReleaseKey);
    if (Result<IniFile> ini = IniFile::load(setIniPath(dataFolder))) {
        const IniFile &f = ini.value();
        s.serverBase = setini::text(f, Key::ServerBase);
        // A blank key in set.ini counts as unset and leaves the built-in key in force.
        if (const QString key = setini::text(f, Key::ReleaseKey).trimmed(); !key.isEmpty())
            s.releaseKey = QByteArray::fromBase64(key.toLatin1());
        s.timeoutMs = numberOf(f, Key::TimeoutMs);
        s.deadlineMs = numberOf(f, Key::DeadlineMs);
        s.syncByteCapMb = numberOf(f, Key::SyncByteCapMb);
        s.syncPictureCap = numberOf(f, Key::SyncPictureCap);
        s.iconPage = checkedPage(setini::text(f, Key::IconPage));
        s.autosyncAsked = setini::flag(f, Key::AutosyncAsked);
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Tested with contains(), so a variable that is set but empty still overrides set.ini and
    // means no server.
    if (env.contains(kServerVariable))
        s.serverBase = env.value(kServerVariable);
    bool ok = false;
    // An unset variable reads as an empty string, toInt() fails, and the timeout from set.ini
    // stays.
    const int ms = env.value(kTimeoutVariable).toInt(&ok);
    if (ok && ms > 0)
        s.timeoutMs = ms;
    // An address the program cannot use is no server at all, rather than a
    // request to somewhere unintended.
    if (!s.serverBase.trimmed().isEmpty()) {
        const Result<QString> base = checkedBase(s.serverBase);
        s.serverBase = base ? base.value() : QString();
        if (!base)
            s.serverProblem = base.status().message();
    } else {
        s.serverBase.clear();
    }
    return s;
}

namespace {

// set.ini changed in place: every line the change does not set stays.
Status updateSetIni(const QString &dataFolder, const std::function<void(IniFile &)> &change)
{
    const QString path = setIniPath(dataFolder);
    IniFile ini;
    // A missing file starts from an empty IniFile. One that exists but cannot be loaded ends here
    // with its error, so it is not overwritten.
    if (QFileInfo::exists(path)) {
        Result<IniFile> existing = IniFile::load(path);
        if (!existing)
            return existing.status();
        ini = existing.take();
    }
    change(ini);
    return ini.save(path);
}

} // namespace

Status OnlineSettings::saveAutosyncAsked(const QString &dataFolder, bool asked)
{
    return updateSetIni(dataFolder, [asked](IniFile &ini) {
        setini::write(ini, Key::AutosyncAsked, setini::flagText(asked));
    });
}

Status OnlineSettings::saveServer(const QString &dataFolder, const QString &serverBase,
                                  int timeoutMs)
{
    // Stays empty for blank input, which is stored as "no server".
    QString base;
    if (!serverBase.trimmed().isEmpty()) {
        const Result<QString> checked = checkedBase(serverBase.trimmed());
        if (!checked)
            return checked.status();
        base = checked.value();
    }
    return updateSetIni(dataFolder, [&base, timeoutMs](IniFile &ini) {
        setini::write(ini, Key::ServerBase, base);
        setini::write(ini, Key::TimeoutMs,
                      QString::number(setini::clamp(Key::TimeoutMs, timeoutMs)));
    });
}

int OnlineSettings::effectiveDeadlineMs() const
{
    if (deadlineMs > 0)
        return deadlineMs;
    // Multiplied in 64 bits and capped, because four times a large timeout can exceed an int:
    // 30000 gives 120000, while 600000000 gives 2147483647.
    return int(std::min<qint64>(qint64(timeoutMs) * 4, std::numeric_limits<int>::max()));
}

QUrl OnlineSettings::url(const QString &path) const
{
    return QUrl(serverBase + path, QUrl::StrictMode);
}

Message OnlineSettings::noServerMessage() const
{
    if (!serverProblem.isEmpty())
        return Message(msg::NetServerRefused, serverProblem);
    return Message(msg::NetNoServer);
}

QString OnlineSettings::noServerText() const
{
    return messages::render(noServerMessage(), MessageLanguage::English);
}
