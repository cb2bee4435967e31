// quillon-cli settings: the effective value of every set.ini key as the
// editor would start with it, or set.ini written as the editor writes it.
#include "cli/commands.h"
#include "cli/output.h"
#include "persistence/settingsfile.h"
#include "platform/datafolder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// The command line after checking: parseArgs() fills it, and runSettings() touches the data folder
// only when that succeeded.
struct SettingsArgs
{
    QString dataDir;
    bool json = false;
    bool write = false;
    QStringList sets; // SECTION/KEY=VALUE
    // Passed to loadSettings(); holds the system language and, with --screen, the sizes given
    // there.
    settingsfile::Machine machine;
};

// Accepts exactly three whole numbers above zero, separated by colons: "1920:1080:1040" gives
// width 1920, height 1080 and work area height 1040. The language of the returned Machine is not
// set here, so the caller has to supply it.
Result<settingsfile::Machine> parseScreen(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    settingsfile::Machine m;
    int values[3] = {};
    // The loop tests ok before it indexes parts, so "1920:1080" with its two parts is refused
    // without reading a third. An empty part or one that is not a number clears ok through
    // toInt().
    bool ok = parts.size() == 3;
    for (int i = 0; ok && i < 3; ++i) {
        values[i] = parts[i].toInt(&ok);
        ok = ok && values[i] > 0;
    }
    if (!ok)
        return Result<settingsfile::Machine>::failure(Message(msg::CliBadScreen, text));
    m.screenWidth = values[0];
    m.screenHeight = values[1];
    m.workAreaHeight = values[2];
    return m;
}

// Checks how the options fit together before any folder is resolved or read.
Result<SettingsArgs> parseArgs(const cli::CommandLine &line)
{
    SettingsArgs a;
    a.machine.systemLanguage = QLocale::system().language();
    a.json = line.isSet(QStringLiteral("json"));
    a.write = line.isSet(QStringLiteral("write"));
    a.dataDir = line.value(QStringLiteral("data"));
    a.sets = line.values(QStringLiteral("set"));
    if (line.isSet(QStringLiteral("screen"))) {
        auto screen = parseScreen(line.value(QStringLiteral("screen")));
        if (!screen)
            return Result<SettingsArgs>::failure(screen.status());
        // The assignment below replaces the whole Machine, including the language stored earlier,
        // so the language is kept aside and put back.
        const auto language = a.machine.systemLanguage;
        a.machine = screen.value();
        a.machine.systemLanguage = language;
    }
    // Writing into whatever data folder the environment names would be an
    // easy way to overwrite a real user's settings by accident.
    if (!a.sets.isEmpty() && !a.write)
        return Result<SettingsArgs>::failure(Message(msg::CliSetNeedsWrite));
    // Only writing demands --data; without --write an empty folder name goes on to
    // resolveDataFolder().
    if (a.write && a.dataDir.isEmpty())
        return Result<SettingsArgs>::failure(Message(msg::CliWriteNeedsData));
    return a;
}

// Text form for the plain listing only; the JSON branch converts the QVariant itself, so booleans
// and numbers keep their type there.
QString displayText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

} // namespace

int runSettings(const cli::CommandLine &line)
{
    auto parsed = parseArgs(line);
    if (!parsed)
        return cli::fail(line.path(), parsed.status());
    const SettingsArgs &args = parsed.value();
    const QString dataFolder = platform::resolveDataFolder(args.dataDir);
    // Loaded in both modes. With --write, the --set values are laid over the loaded settings, and
    // the whole set is then saved, so --write without --set saves the settings as loaded.
    settingsfile::LoadOutcome loaded = settingsfile::loadSettings(dataFolder, args.machine);

    if (args.write) {
        // Every --set is checked before anything is written.
        for (const QString &set : args.sets) {
            // Both searches find the first occurrence, so the value may itself contain "/" or "=".
            // In "a/key=5" slash is 1 and eq is 5: the section is "a", the key is the 3 characters
            // from position 2, and the value starts at 6. The test below refuses a missing or
            // empty section, an empty key, and an "=" that is absent or stands before the slash.
            // An empty value passes on to setNamedValue().
            const qsizetype slash = set.indexOf(QLatin1Char('/'));
            const qsizetype eq = set.indexOf(QLatin1Char('='));
            if (slash <= 0 || eq < slash + 2)
                return cli::fail(line.path(), Message(msg::CliBadSet, set));
            // Changes only the settings in memory. A refused value returns with code 2 before
            // saveSettings() is reached, even if earlier ones were accepted.
            const Status applied =
                settingsfile::setNamedValue(loaded.settings, set.left(slash),
                                            set.mid(slash + 1, eq - slash - 1), set.mid(eq + 1));
            if (!applied)
                return cli::fail(line.path(), applied, 2);
        }
        // A failure here is a file problem rather than a wrong argument, hence exit code 1 instead
        // of 2.
        const Status saved = settingsfile::saveSettings(dataFolder, loaded.settings);
        if (!saved)
            return cli::fail(dataFolder, saved, 1);
        return 0;
    }

    // These notices go through say() and the values through out(); they do not change the exit
    // code, and the listing still follows. A first start takes precedence over a fallback. An
    // empty errorKey means the file as a whole, otherwise the message names the key.
    if (loaded.firstStart) {
        cli::say(dataFolder, Message(msg::CliSettingsFirstStart, settingsfile::kFileName,
                                     args.machine.screenWidth, args.machine.screenHeight,
                                     args.machine.workAreaHeight));
    } else if (loaded.fellBack) {
        cli::say(QDir(dataFolder).filePath(settingsfile::kFileName),
                 loaded.errorKey.isEmpty()
                     ? Message(msg::CliSettingsUnreadable, settingsfile::kFileName)
                     : Message(msg::CliSettingsNotANumber, loaded.errorKey));
    }

    const QList<settingsfile::NamedValue> values =
        settingsfile::namedValues(loaded.settings, dataFolder);
    if (args.json) {
        QJsonObject root;
        for (const auto &nv : values) {
            // value() returns a copy, so the section is fetched, extended and inserted again;
            // without the last step the new key would be lost. A section not met before starts as
            // an empty object. QJsonObject sorts its keys, so the output need not follow the order
            // of the list.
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
        // A heading is printed whenever the section differs from the previous entry's, so the list
        // has to keep the entries of a section together to get one heading for it.
        if (nv.section != section) {
            section = nv.section;
            text += QStringLiteral("[%1]\n").arg(section);
        }
        // Both texts go into a single arg() call, so a "%1" or "%2" inside a key or value is
        // printed as it stands and not taken for a placeholder.
        text += QStringLiteral("%1=%2\n").arg(nv.key, displayText(nv.value));
    }
    cli::out(text);
    return 0;
}

void cli::addSettingsCommands(QList<Command> &to)
{
    // The option names declared here must match the strings parseArgs() asks for. --set is
    // declared as repeated, which is why it is read with values() into a list, and operandCount(0,
    // 0) leaves no room for operands.
    to.append({QStringLiteral("settings"),
               [] {
                   return CommandLine(QStringLiteral("settings"), QString(),
                                      QStringLiteral("the value of every set.ini key as the editor "
                                                     "starts with it, or set.ini written"))
                       .dataOption()
                       .jsonOption()
                       .value(QStringLiteral("screen"), QStringLiteral("W:H:WORKAREA_H"),
                              QStringLiteral("the screen the first-start values are made for"))
                       .flag(QStringLiteral("write"),
                             QStringLiteral("write set.ini into --data DIR"))
                       .repeated(QStringLiteral("set"), QStringLiteral("SECTION/KEY=VALUE"),
                                 QStringLiteral("a value to write (with --write)"))
                       .operandCount(0, 0);
               },
               runSettings});
}
