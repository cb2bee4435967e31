#include "online/onlinesettings.h"

#include "base/inifile.h"

#include <QDir>
#include <QProcessEnvironment>
#include <algorithm>
#include <functional>
#include <limits>

const QString OnlineSettings::kSection = QStringLiteral("Online");
const char *const OnlineSettings::kBuiltInReleaseKey = "";

namespace {
const QString kSetIni = QStringLiteral("set.ini");

bool truthy(const QString &v)
{
    bool isNumber = false;
    const int n = v.trimmed().toInt(&isNumber);
    if (isNumber)
        return n != 0;
    return v.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
} // namespace

Result<QString> OnlineSettings::checkedBase(const QString &text)
{
    QString base = text.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return Result<QString>::failure(
            QStringLiteral("\"%1\" is not a server address (http:// or https:// and a host)")
                .arg(text));
    return base;
}

OnlineSettings OnlineSettings::load(const QString &dataFolder)
{
    OnlineSettings s;
    s.releaseKey = QByteArray::fromBase64(kBuiltInReleaseKey);
    if (Result<IniFile> ini = IniFile::load(QDir(dataFolder).filePath(kSetIni))) {
        const IniFile &f = ini.value();
        if (auto v = f.value(kSection, QStringLiteral("ServerBase")))
            s.serverBase = *v;
        if (auto v = f.value(kSection, QStringLiteral("ReleaseKey")); v && !v->trimmed().isEmpty())
            s.releaseKey = QByteArray::fromBase64(v->trimmed().toLatin1());
        if (auto v = f.value(kSection, QStringLiteral("TimeoutMs"))) {
            bool ok = false;
            const int ms = v->trimmed().toInt(&ok);
            if (ok && ms > 0)
                s.timeoutMs = ms;
        }
        auto number = [&](const char *key, int low, int high, int *target) {
            if (auto v = f.value(kSection, QString::fromLatin1(key))) {
                bool isNumber = false;
                const qint64 n = v->trimmed().toLongLong(&isNumber);
                if (isNumber)
                    *target = int(std::clamp<qint64>(n, low, high));
            }
        };
        number("DeadlineMs", 0, 24 * 3600 * 1000, &s.deadlineMs);
        number("SyncByteCapMB", 1, 4096, &s.syncByteCapMb);
        number("SyncPictureCap", 1, 20000, &s.syncPictureCap);
        if (auto v = f.value(kSection, QStringLiteral("IconPage"))) {
            // Only a web page is opened from here, never a local file or program.
            const QUrl page(v->trimmed(), QUrl::StrictMode);
            if (page.isValid() && !page.host().isEmpty() &&
                (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http")))
                s.iconPage = page;
        }
        if (auto v = f.value(kSection, QStringLiteral("AutosyncAsked")))
            s.autosyncAsked = truthy(*v);
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(QStringLiteral("QUILLON_SERVER_BASE")))
        s.serverBase = env.value(QStringLiteral("QUILLON_SERVER_BASE"));
    bool ok = false;
    const int ms = env.value(QStringLiteral("QUILLON_NET_TIMEOUT_MS")).toInt(&ok);
    if (ok && ms > 0)
        s.timeoutMs = ms;
    // An address the program cannot use is no server at all, rather than a
    // request to somewhere unintended.
    if (!s.serverBase.trimmed().isEmpty()) {
        const Result<QString> base = checkedBase(s.serverBase);
        s.serverBase = base ? base.value() : QString();
        if (!base)
            s.serverProblem = base.error();
    } else {
        s.serverBase.clear();
    }
    return s;
}

namespace {

// set.ini changed in place: every line the change does not set stays.
Status updateSetIni(const QString &dataFolder, const std::function<void(IniFile &)> &change)
{
    const QString path = QDir(dataFolder).filePath(kSetIni);
    IniFile ini;
    if (QFileInfo::exists(path)) {
        Result<IniFile> existing = IniFile::load(path);
        if (!existing)
            return Status::failure(existing.error());
        ini = existing.take();
    }
    change(ini);
    return ini.save(path);
}

} // namespace

Status OnlineSettings::saveAutosyncAsked(const QString &dataFolder, bool asked)
{
    return updateSetIni(dataFolder, [asked](IniFile &ini) {
        ini.setValue(kSection, QStringLiteral("AutosyncAsked"),
                     asked ? QStringLiteral("-1") : QStringLiteral("0"));
    });
}

Status OnlineSettings::saveServer(const QString &dataFolder, const QString &serverBase,
                                  int timeoutMs)
{
    QString base;
    if (!serverBase.trimmed().isEmpty()) {
        const Result<QString> checked = checkedBase(serverBase.trimmed());
        if (!checked)
            return Status::failure(checked.error());
        base = checked.value();
    }
    return updateSetIni(dataFolder, [&base, timeoutMs](IniFile &ini) {
        ini.setValue(kSection, QStringLiteral("ServerBase"), base);
        ini.setValue(kSection, QStringLiteral("TimeoutMs"),
                     QString::number(std::clamp(timeoutMs, kMinTimeoutMs, kMaxTimeoutMs)));
    });
}

int OnlineSettings::effectiveDeadlineMs() const
{
    if (deadlineMs > 0)
        return deadlineMs;
    return int(std::min<qint64>(qint64(timeoutMs) * 4, std::numeric_limits<int>::max()));
}

QUrl OnlineSettings::url(const QString &path) const
{
    return QUrl(serverBase + path, QUrl::StrictMode);
}

QString OnlineSettings::noServerText() const
{
    if (!serverProblem.isEmpty())
        return QStringLiteral("The server address in set.ini [Online] ServerBase (or "
                              "QUILLON_SERVER_BASE) is refused: %1. Nothing was sent.")
            .arg(serverProblem);
    return QStringLiteral("No server is set: set ServerBase in the [Online] section of set.ini "
                          "(or QUILLON_SERVER_BASE). Nothing was sent.");
}
