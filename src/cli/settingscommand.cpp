// quillon-cli settings: the effective value of every set.ini key as the
// editor would start with it, or set.ini written as the editor writes it.
#include "cli/commands.h"
#include "cli/output.h"
#include "persistence/settingsfile.h"
#include "platform/datafolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

const char *kUsage = "usage: quillon-cli settings [--data DIR] [--json] [--screen W:H:WORKAREA_H]\n"
                     "       quillon-cli settings --data DIR --write [--set SECTION/KEY=VALUE]... "
                     "[--screen W:H:WORKAREA_H]";

struct SettingsArgs
{
    QString dataDir;
    bool json = false;
    bool write = false;
    QStringList sets; // SECTION/KEY=VALUE
    settingsfile::Machine machine;
};

Result<settingsfile::Machine> parseScreen(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    settingsfile::Machine m;
    int values[3] = {};
    bool ok = parts.size() == 3;
    for (int i = 0; ok && i < 3; ++i) {
        values[i] = parts[i].toInt(&ok);
        ok = ok && values[i] > 0;
    }
    if (!ok)
        return Result<settingsfile::Machine>::failure(
            QStringLiteral("--screen needs WIDTH:HEIGHT:WORKAREA_HEIGHT, got \"%1\"").arg(text));
    m.screenWidth = values[0];
    m.screenHeight = values[1];
    m.workAreaHeight = values[2];
    return m;
}

Result<SettingsArgs> parseArgs(QStringList args)
{
    SettingsArgs a;
    a.machine.systemLanguage = QLocale::system().language();
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--write")) {
            a.write = true;
        } else if (arg == QLatin1String("--data") || arg == QLatin1String("--screen") ||
                   arg == QLatin1String("--set")) {
            if (args.isEmpty())
                return Result<SettingsArgs>::failure(QStringLiteral("%1 needs a value").arg(arg));
            const QString v = args.takeFirst();
            if (arg == QLatin1String("--set")) {
                a.sets.append(v);
            } else if (arg == QLatin1String("--data")) {
                a.dataDir = v;
            } else {
                auto screen = parseScreen(v);
                if (!screen)
                    return Result<SettingsArgs>::failure(screen.error());
                const auto language = a.machine.systemLanguage;
                a.machine = screen.value();
                a.machine.systemLanguage = language;
            }
        } else {
            return Result<SettingsArgs>::failure(
                QStringLiteral("unexpected argument %1\n%2").arg(arg, QString::fromLatin1(kUsage)));
        }
    }
    // Writing into whatever data folder the environment names would be an
    // easy way to overwrite a real user's settings by accident.
    if (!a.sets.isEmpty() && !a.write)
        return Result<SettingsArgs>::failure(
            QStringLiteral("--set is written only with --write\n%1")
                .arg(QString::fromLatin1(kUsage)));
    if (a.write && a.dataDir.isEmpty())
        return Result<SettingsArgs>::failure(
            QStringLiteral("--write needs --data DIR\n%1").arg(QString::fromLatin1(kUsage)));
    return a;
}

QString displayText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

} // namespace

int runSettings(const QStringList &rawArgs)
{
    auto parsed = parseArgs(rawArgs);
    if (!parsed) {
        cli::err(QStringLiteral("settings: ") + parsed.error());
        return 2;
    }
    const SettingsArgs &args = parsed.value();
    const QString dataFolder = platform::resolveDataFolder(args.dataDir);
    settingsfile::LoadOutcome loaded = settingsfile::loadSettings(dataFolder, args.machine);

    if (args.write) {
        // Every --set is checked before anything is written.
        for (const QString &set : args.sets) {
            const qsizetype slash = set.indexOf(QLatin1Char('/'));
            const qsizetype eq = set.indexOf(QLatin1Char('='));
            if (slash <= 0 || eq < slash + 2) {
                cli::err(
                    QStringLiteral("settings: --set needs SECTION/KEY=VALUE, got \"%1\"").arg(set));
                return 2;
            }
            const Status applied =
                settingsfile::setNamedValue(loaded.settings, set.left(slash),
                                            set.mid(slash + 1, eq - slash - 1), set.mid(eq + 1));
            if (!applied) {
                cli::err(QStringLiteral("settings: ") + applied.error());
                return 2;
            }
        }
        const Status saved = settingsfile::saveSettings(dataFolder, loaded.settings);
        if (!saved) {
            cli::err(saved.error());
            return 1;
        }
        return 0;
    }

    if (loaded.firstStart) {
        cli::err(
            QStringLiteral(
                "settings: no %1 in \"%2\": first-start values (screen %3x%4, work area height %5)")
                .arg(settingsfile::kFileName, dataFolder)
                .arg(args.machine.screenWidth)
                .arg(args.machine.screenHeight)
                .arg(args.machine.workAreaHeight));
    } else if (loaded.fellBack) {
        cli::err(
            loaded.errorKey.isEmpty()
                ? QStringLiteral("settings: %1 could not be read: fallback values applied")
                      .arg(settingsfile::kFileName)
                : QStringLiteral("settings: %1: the value of %2 is not a number: reading stopped "
                                 "there, fallback values applied")
                      .arg(settingsfile::kFileName, loaded.errorKey));
    }

    const QList<settingsfile::NamedValue> values =
        settingsfile::namedValues(loaded.settings, dataFolder);
    if (args.json) {
        QJsonObject root;
        for (const auto &nv : values) {
            QJsonObject section = root.value(nv.section).toObject();
            section.insert(nv.key, QJsonValue::fromVariant(nv.value));
            root.insert(nv.section, section);
        }
        cli::out(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
        return 0;
    }
    QString section;
    QString text;
    for (const auto &nv : values) {
        if (nv.section != section) {
            section = nv.section;
            text += QStringLiteral("[%1]\n").arg(section);
        }
        text += QStringLiteral("%1=%2\n").arg(nv.key, displayText(nv.value));
    }
    cli::out(text);
    return 0;
}
