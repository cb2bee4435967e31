// quillon-cli's usage: asked for, it is the answer (standard output, exit 0);
// after a mistake one line on standard error names it (exit 2 for a wrong
// argument, 1 for a file to look at), in the locale's language.
#include "base/version.h"
#include "cli/runner.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::runCli;

namespace {

// Runs the real program as a child process with its message language chosen by lang. The child
// inherits the test's own environment, except that three locale variables are taken out, LANG is
// set and QUILLON_DATA_DIR points at the data folder given, so exit code and both output streams
// come back as a user would meet them.
testsupport::CliRun runInLocale(const QStringList &args, const QString &data, const char *lang)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES outrank LANG when a locale is looked up, and LANGUAGE can outrank it
    // for translations. Left in place, a setting of the machine that runs the tests would decide
    // the language and the cases would depend on who runs them.
    for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("LANG"), QLatin1String(lang));
    env.insert(QStringLiteral("QUILLON_DATA_DIR"), data);
    return testsupport::runProgram(QStringLiteral(QUILLON_CLI_PATH), args, env);
}

} // namespace

// Walks the command table and asks each command for its help in two spellings, then rebuilds the
// expected usage line from the command's own declaration. A new option or operand is therefore
// checked without an edit here; what fails is help text that no longer follows the declaration.
TEST(CliUsage, EveryCommandsHelpNamesEveryOptionItDeclares)
{
    QTemporaryDir data;
    const auto top = runCli({"--help"}, data.path());
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_TRUE(top.err.isEmpty()) << top.err.toStdString();
    const QList<cli::Command> table = cli::commandTable();
    // An empty or shortened table would let the loop below pass without checking anything, so 30
    // commands or fewer end the test at once.
    ASSERT_GT(table.size(), 30);
    for (const cli::Command &c : table) {
        SCOPED_TRACE(c.path.toStdString());
        // Listed in the program's help, by all its words.
        EXPECT_TRUE(QString::fromUtf8(top.out).contains(c.path.section(u' ', 0, 0)));
        const cli::CommandLine line = c.declare();
        const QStringList words = c.path.split(u' ');
        // "hidden FILE add --help" and "help hidden add" alike.
        QStringList asked = words;
        // With actionAt 1 an operand stands between the two words of the command, so "hidden add"
        // is asked as "hidden x add --help". The x only fills the operand's place: nothing here
        // creates such a file, and help still has to come with exit code 0.
        if (c.actionAt == 1)
            asked.insert(1, QStringLiteral("x"));
        asked << QStringLiteral("--help");
        for (const QStringList &args : {asked, QStringList{QStringLiteral("help")} + words}) {
            const auto r = runCli(args, data.path());
            EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            const QString help = QString::fromUtf8(r.out);
            // The words in the order the command takes them: "hidden FILE add".
            const QString first = line.operands().section(u' ', 0, 0);
            // When the first operand has moved in front of the action, only the operands after it
            // may follow the action. Operands "FILE NAME" of "hidden add" would give "hidden FILE
            // add NAME"; for other commands the whole operand text follows the path.
            const QString rest =
                c.actionAt == 1 ? line.operands().section(u' ', 1) : line.operands();
            // The space belongs to rest, so a command without further operands does not get two
            // spaces before "[options]". The line end is part of the expected text, which makes
            // the match cover the complete first line of the help.
            const QString usage =
                (c.actionAt == 1 ? words[0] + u' ' + first + u' ' + words[1] : c.path) +
                (rest.isEmpty() ? QString() : u' ' + rest) + QStringLiteral(" [options]\n");
            EXPECT_TRUE(help.startsWith(QStringLiteral("usage: quillon-cli ") + usage))
                << help.toStdString();
            // The space or line end after the name makes it a whole word. Without it an option
            // "--icon" would count as documented as soon as "--icon-file" appears in the help.
            for (const cli::DeclaredOption &o : line.options())
                EXPECT_TRUE(help.contains(QStringLiteral("--") + o.name + u' ') ||
                            help.contains(QStringLiteral("--") + o.name + u'\n'))
                    << o.name.toStdString() << "\n"
                    << help.toStdString();
        }
    }
    // These words need an action after them to be a command, yet the group word alone with --help
    // must also succeed and print a usage text that begins with the group.
    for (const char *group : {"mif", "hidden", "dtd"}) {
        const auto r = runCli({group, "--help"}, data.path());
        EXPECT_EQ(r.exitCode, 0) << group;
        EXPECT_TRUE(r.out.startsWith(QByteArray("usage: quillon-cli ") + group)) << group;
    }
}

TEST(CliUsage, VersionNamesTheProgramAndTheBuildsVersion)
{
    QTemporaryDir data;
    const auto r = runCli({"--version"}, data.path());
    EXPECT_EQ(r.exitCode, 0);
    // The version macro is a string literal joined to the program's name at compile time, so the
    // binary and this test have to be built with the same version. trimmed() takes off the line
    // end of the output.
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("quillon-cli " QUILLON_VERSION));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// Each mistake in English and in Russian: the exit code by the error's kind
// and the first words of the one line that says it.
TEST(CliUsage, MistakesAndUnreadableFilesSayWhyInTheLocalesLanguage)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    // The commands below include delete, reorder and save, so they get a copy of the example menu.
    // The example itself stays as the reference that the copy is compared with at the end.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_TEST_SOURCE
                                           "/../examples/phone/Private/200113dd/content/"
                                           "matrixmenudata.xml"),
                            menu));
    const QString damaged = dir.filePath(QStringLiteral("damaged.xml"));
    testsupport::writeAll(damaged, "<menu:folder short_name=\"x\"></menu:folder>");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here. A command that opened the path without first looking at its type would hang
    // instead of reporting an error. mkfifo() is a C call, hence the path in the file system's
    // encoding.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = dir.filePath(QStringLiteral("nonexist.xml"));
    // The folder exists but stays empty, so its case fails for want of a menu inside and not
    // because the path is missing, which is what the nonexist.xml case covers.
    const QString folder = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(folder);

    struct Case
    {
        const char *what;
        QStringList args;
        int exitCode;
        QString english; // the error line after "quillon-cli: "
        QString russian;
    };
    // The texts are only the beginnings of the messages: where a row stops at the path and a
    // colon, or after "--per-row", the rest of the wording is left open. A tile that the menu does
    // not hold counts as a wrong argument, so it exits with 2 although its message starts with the
    // menu's path as the file errors do.
    const Case cases[] = {
        {"missing file",
         {"ls", missing},
         1,
         missing + ": No such file",
         missing + QStringLiteral(": Файл не найден")},
        {"fifo",
         {"ls", fifo},
         1,
         fifo + ": \"" + fifo + "\" is not a regular file",
         fifo + ": \"" + fifo + QStringLiteral("\" — не обычный файл")},
        {"fifo as hidden list",
         {"hidden", fifo, "list"},
         1,
         fifo + ": \"" + fifo + "\" is not a regular file",
         fifo + ": \"" + fifo + QStringLiteral("\" — не обычный файл")},
        {"folder without a menu", {"ls", folder}, 1, folder + ":", folder + ":"},
        {"damaged menu", {"ls", damaged}, 1, damaged + ":", damaged + ":"},
        {"unknown option",
         {"ls", menu, "--bogus"},
         2,
         "ls: unknown option --bogus",
         QStringLiteral("ls: неизвестный ключ --bogus")},
        {"doubled option",
         {"ls", menu, "--folder", "1", "--folder", "2"},
         2,
         "ls: --folder is given more than once",
         QStringLiteral("ls: ключ --folder указан больше одного раза")},
        {"option without value",
         {"ls", menu, "--folder"},
         2,
         "ls: --folder needs a value",
         QStringLiteral("ls: ключу --folder нужно значение")},
        {"bad value",
         {"save", menu, "--form", "rar", "--to", dir.filePath("x")},
         2,
         "save: --form takes folder, zip, xml, not \"rar\"",
         QStringLiteral("save: ключ --form принимает folder, zip, xml, а не \"rar\"")},
        {"bad number",
         {"reorder", menu, "--tile", "0", "--key", "left", "--per-row", "0"},
         2,
         "reorder: --per-row takes a number from 1",
         QStringLiteral("reorder: ключ --per-row")},
        {"bad folder path",
         {"ls", menu, "--folder", "a/b"},
         2,
         "ls: --folder: \"a/b\" is no folder",
         QStringLiteral("ls: --folder: \"a/b\" не путь папки")},
        {"no such tile",
         {"delete", menu, "--tile", "99"},
         2,
         menu + ": the folder has no tile 99",
         menu + QStringLiteral(": в папке нет иконки 99")},
        {"name that matches nothing",
         {"props", menu, "--tile", "name:Нет такой"},
         2,
         menu + ": no tile matches name:Нет такой; the folder holds: 0 name:",
         menu + QStringLiteral(": нет иконки name:Нет такой; в папке: 0 name:")},
        {"unknown command",
         {"frobnicate"},
         2,
         "unknown command \"frobnicate\"",
         QStringLiteral("неизвестная команда \"frobnicate\"")},
        {"unknown action",
         {"mif", "frobnicate"},
         2,
         "mif: no action \"frobnicate\"",
         QStringLiteral("mif: нет действия \"frobnicate\"")},
        {"no command", {}, 2, "a command is needed", QStringLiteral("нужна команда")},
    };
    for (const Case &c : cases) {
        // Both locales use UTF-8 because the output is decoded as UTF-8 below, and the English
        // message for "name:Нет такой" has to repeat Cyrillic text as well.
        for (const char *lang : {"C.UTF-8", "ru_RU.UTF-8"}) {
            SCOPED_TRACE(std::string(c.what) + " " + lang);
            const auto r = runInLocale(c.args, data, lang);
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
            const QString err = QString::fromUtf8(r.err);
            const QString expected = QStringLiteral("quillon-cli: ") +
                                     (QByteArray(lang).startsWith("ru") ? c.russian : c.english);
            EXPECT_TRUE(err.startsWith(expected)) << err.toStdString();
            // The comparison above pins only how the text begins. One line end in all means that
            // no usage text or second message follows the error, and the next check keeps standard
            // output free for results.
            EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
    }
    // The menu file was never touched by any of them.
    EXPECT_EQ(testsupport::readAll(menu),
              testsupport::readAll(QStringLiteral(QUILLON_TEST_SOURCE
                                                  "/../examples/phone/Private/200113dd/content/"
                                                  "matrixmenudata.xml")));
}

// The locale is Russian in the first two runs, so French or English words in the output can only
// mean that the pack given with --lang has taken the locale's place.
TEST(CliUsage, ALanguagePackGivesTheMessagesItsWordsAndFallsBackToEnglish)
{
    QTemporaryDir dir;
    const QString pack = dir.filePath(QStringLiteral("test.lng"));
    // The entry holds just the message, with %1 for the option. The program's name and "ls: " are
    // put in front of it by the caller, which is why the expected line has them although the pack
    // does not.
    testsupport::writeAll(pack, "[Extra]\r\nCore.CliUnknownOption=option inconnue %1\r\n");
    // No x.xml is created, yet the exit code is 2 and the message is about the option: a mistake
    // in the arguments is reported before the menu file is looked at.
    const auto translated =
        runInLocale({"--lang", pack, "ls", "x.xml", "--bogus"}, dir.path(), "ru_RU.UTF-8");
    EXPECT_EQ(translated.exitCode, 2);
    EXPECT_EQ(translated.err, "quillon-cli: ls: option inconnue --bogus\n");
    // A key the pack leaves out is the English text, whatever the locale.
    const auto fallback =
        runInLocale({"--lang", pack, "ls", "x.xml", "--json", "--json"}, dir.path(), "ru_RU.UTF-8");
    EXPECT_EQ(fallback.err, "quillon-cli: ls: --json is given more than once\n");
    // A pack that cannot be found is an error of its own and is not passed over in favour of the
    // built-in texts. The message has to name the pack and not x.xml, which is missing too.
    const auto absent =
        runInLocale({"--lang", dir.filePath("none.lng"), "ls", "x.xml"}, dir.path(), "C.UTF-8");
    EXPECT_NE(absent.exitCode, 0);
    EXPECT_TRUE(
        absent.err.startsWith("quillon-cli: " + QFile::encodeName(dir.filePath("none.lng"))))
        << absent.err.toStdString();
}

// The completion is written by hand: it must still offer every command and
// every option the commands declare.
TEST(CliUsage, TheBashCompletionOffersEveryCommandAndOption)
{
    const QString script = QString::fromUtf8(testsupport::readAll(
        QStringLiteral(QUILLON_TEST_SOURCE "/../resources/bash-completion/quillon-cli")));
    ASSERT_FALSE(script.isEmpty());
    // section() with 1, 1 takes what follows the opening of the variable, and the second section()
    // cuts it at the closing quote. simplified() turns line breaks and runs of spaces into single
    // spaces, so the list may be wrapped in the script and still split into whole words.
    const QString commands =
        script.section(QStringLiteral("local commands=\""), 1, 1).section(u'"', 0, 0).simplified();
    for (const cli::Command &c : cli::commandTable()) {
        // Commands that share their first word share one entry: each action of "hidden" is looked
        // up under "hidden", and that entry has to offer the options of them all.
        const QString word = c.path.section(u' ', 0, 0);
        EXPECT_TRUE(commands.split(u' ').contains(word)) << word.toStdString();
        // The command's own line of options in the completion's case list.
        const QString entry = script.section(u'\n' + QStringLiteral("        ") + word + u')', 1, 1)
                                  .section(QStringLiteral(";;"), 0, 0);
        const cli::CommandLine line = c.declare();
        for (const cli::DeclaredOption &o : line.options()) {
            const QString option = QStringLiteral("--") + o.name;
            // An entry can name a shared variable in place of the options themselves. These two
            // lists say which options count as offered through $tiles and $icons; the variables'
            // values in the script are not read here, so a change to one has to be repeated in the
            // other.
            static const QStringList tileOptions = {
                QStringLiteral("--folder"), QStringLiteral("--show-hidden"),
                QStringLiteral("--show-system"), QStringLiteral("--data"),
                QStringLiteral("--json")};
            static const QStringList iconOptions = {
                QStringLiteral("--icon-file"), QStringLiteral("--icon-id"),
                QStringLiteral("--mask-id"), QStringLiteral("--skin-minor"),
                QStringLiteral("--skin-major")};
            const bool shared =
                (entry.contains(QStringLiteral("$tiles")) && tileOptions.contains(option)) ||
                (entry.contains(QStringLiteral("$icons")) && iconOptions.contains(option));
            // An option counts only as a whole word: followed by a space, by the quote that closes
            // the list, or by a line end where the list is wrapped.
            EXPECT_TRUE(shared || entry.contains(option + u' ') || entry.contains(option + u'"') ||
                        entry.contains(option + u'\n'))
                << c.path.toStdString() << ": " << option.toStdString();
        }
    }
}
