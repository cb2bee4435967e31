/*
 * Holds the declaration of one command's options and operands, parses arguments against it and
 * answers questions about the outcome. The declaring calls fill one option list, from which
 * helpText() writes the usage and parse() sets up Qt's parser, so a new option reaches both.
 * parse() has to run first: until then isSet() is false and value() and values() are empty.
 * runParsed() joins the steps, printing the help or the error itself and calling the command only
 * after a successful parse.
 */
#include "cli/commandline.h"

#include "cli/output.h"

namespace cli {

CommandLine::CommandLine(QString path, QString operands, QString summary)
    : m_path(std::move(path))
    , m_operands(std::move(operands))
    , m_summary(std::move(summary))
{
}

// The other declaring methods all add their options through here. Their brace lists give the name,
// the value name, the help, whether it may be repeated, and the allowed choices, in that order.
CommandLine &CommandLine::option(DeclaredOption declared)
{
    m_options.append(std::move(declared));
    return *this;
}

// The empty value name is what makes a flag: parse() registers such an option as taking no value.
CommandLine &CommandLine::flag(const QString &name, const QString &help)
{
    return option({name, {}, help, false, {}});
}

CommandLine &CommandLine::value(const QString &name, const QString &valueName, const QString &help)
{
    return option({name, valueName, help, false, {}});
}

CommandLine &CommandLine::choice(const QString &name, const QStringList &choices,
                                 const QString &help)
{
    // The choices also serve as the value name, so the help shows "--key left|right|up|down" while
    // parse() checks against the list itself.
    return option({name, choices.join(u'|'), help, false, choices});
}

CommandLine &CommandLine::repeated(const QString &name, const QString &valueName,
                                   const QString &help)
{
    return option({name, valueName, help, true, {}});
}

CommandLine &CommandLine::dataOption()
{
    return value(QStringLiteral("data"), QStringLiteral("DIR"),
                 QStringLiteral("the data folder (else QUILLON_DATA_DIR, else the default one)"));
}

CommandLine &CommandLine::iconOptions()
{
    return value(QStringLiteral("icon-file"), QStringLiteral("F"), QStringLiteral("icon file"))
        .value(QStringLiteral("icon-id"), QStringLiteral("N"), QStringLiteral("icon id"))
        .value(QStringLiteral("mask-id"), QStringLiteral("N"), QStringLiteral("mask id"))
        .value(QStringLiteral("skin-minor"), QStringLiteral("H"), QStringLiteral("skin minor id"))
        .value(QStringLiteral("skin-major"), QStringLiteral("H"), QStringLiteral("skin major id"));
}

CommandLine &CommandLine::jsonOption()
{
    return flag(QStringLiteral("json"), QStringLiteral("print one JSON document"));
}

CommandLine &CommandLine::filterOptions()
{
    flag(QStringLiteral("show-hidden"),
         QStringLiteral("count hidden tiles in indexes too (name: and uid: find them always)"));
    return flag(QStringLiteral("show-system"), QStringLiteral("count system applications too"));
}

CommandLine &CommandLine::actionAfterFirstOperand()
{
    m_actionAfterOperand = true;
    return *this;
}

// A negative max sets no upper limit.
CommandLine &CommandLine::operandCount(int min, int max)
{
    m_min = min;
    m_max = max;
    return *this;
}

QString CommandLine::helpText() const
{
    QString words = m_path + (m_operands.isEmpty() ? QString() : u' ' + m_operands);
    // Puts the first operand between the first word of the path and the rest: path "list add" with
    // operands "FILE TEXT" gives "list FILE add TEXT".
    if (m_actionAfterOperand && !m_operands.isEmpty()) {
        const QString first = m_operands.section(u' ', 0, 0);
        const QString rest = m_operands.section(u' ', 1);
        words = m_path.section(u' ', 0, 0) + u' ' + first + u' ' + m_path.section(u' ', 1) +
                (rest.isEmpty() ? QString() : u' ' + rest);
    }
    // Both places are filled by one arg() call, so a "%2" inside words would stay as text; chained
    // calls would replace it.
    QString text =
        QStringLiteral("usage: quillon-cli %1 [options]\n%2\n\noptions:\n").arg(words, m_summary);
    QList<std::pair<QString, QString>> rows;
    for (const DeclaredOption &o : m_options) {
        QString left = QStringLiteral("--") + o.name;
        if (!o.valueName.isEmpty())
            left += u' ' + o.valueName;
        rows.append(
            {left, o.help + (o.repeatable ? QStringLiteral(" (may be repeated)") : QString())});
    }
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("show this help")});
    // The width is known only after all rows are collected, the one for --help included. The help
    // column then starts two spaces after the longest left part.
    qsizetype width = 0;
    for (const auto &r : rows)
        width = std::max(width, r.first.size());
    for (const auto &[left, help] : rows)
        text += QStringLiteral("  ") + left.leftJustified(width + 2) + help + u'\n';
    return text;
}

Status CommandLine::parse(const QStringList &args)
{
    // QCommandLineParser cannot be copied, but a CommandLine is: changeLine() returns one by value
    // from a reference. The shared pointer makes that possible, and copies made after parsing
    // share the same result.
    m_parser = std::make_shared<QCommandLineParser>();
    // Reads "-tile" as "--tile" instead of as the letters t, i, l and e. The test for a missing
    // value below therefore looks for both spellings.
    m_parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser->addOption(
        QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const DeclaredOption &o : m_options) {
        QCommandLineOption option(o.name);
        if (!o.valueName.isEmpty())
            option.setValueName(o.valueName);
        m_parser->addOption(option);
    }
    // Qt takes the first entry as the program's name and skips it, so without one the first real
    // argument would be lost.
    const bool parsed = m_parser->parse(QStringList{QStringLiteral("quillon-cli")} + args);
    // Asked before any error is reported, so --help works without the needed operands. Success
    // therefore does not promise that operands exist: callers ask helpAsked() first.
    if (m_parser->isSet(QStringLiteral("help"))) {
        m_help = true;
        return Status::success();
    }
    // Only the first unknown name is reported. The dashes follow its length, not what was typed:
    // "x" is shown as "-x", "foo" as "--foo".
    if (!m_parser->unknownOptionNames().isEmpty()) {
        const QString name = m_parser->unknownOptionNames().first();
        return Status::failure(
            Message(msg::CliUnknownOption,
                    (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name));
    }
    if (!parsed) {
        // Qt's parser takes the next argument as the value whatever it is:
        // only a last option can lack one.
        const QString last = args.isEmpty() ? QString() : args.last();
        for (const DeclaredOption &o : m_options) {
            if (!o.valueName.isEmpty() &&
                (last == QStringLiteral("--") + o.name || last == QStringLiteral("-") + o.name))
                return Status::failure(Message(msg::CliNeedsValue, QStringLiteral("--") + o.name));
        }
        // Other failures, such as a value given to a flag (--json=1), are told in Qt's own words.
        return Status::failure(Message(msg::CliBadArguments, m_parser->errorText()));
    }
    // Qt's parser keeps the last of a doubled option: a script that gives
    // one twice means something it does not get.
    for (const DeclaredOption &o : m_options) {
        // optionNames() lists a name once for each time it was given, so "--tile 1 --tile 2"
        // counts 2 and is refused.
        if (!o.repeatable && m_parser->optionNames().count(o.name) > 1)
            return Status::failure(Message(msg::CliOptionTwice, QStringLiteral("--") + o.name));
        if (!o.choices.isEmpty() && m_parser->isSet(o.name)) {
            const QString v = m_parser->value(o.name);
            // The comparison is case-sensitive: "Left" is not "left".
            if (!o.choices.contains(v))
                return Status::failure(Message(msg::CliChoice, QStringLiteral("--") + o.name,
                                               o.choices.join(QStringLiteral(", ")), v));
        }
    }
    m_positional = m_parser->positionalArguments();
    // Names the first operand that is lacking: with operands "FILE TEXT" and one argument given,
    // word 1 is "TEXT". When the operand text has no word at that place, all of it is shown.
    if (m_positional.size() < m_min)
        return Status::failure(
            Message(msg::CliMissingArgument,
                    m_operands.section(u' ', m_positional.size(), m_positional.size()).isEmpty()
                        ? m_operands
                        : m_operands.section(u' ', m_positional.size(), m_positional.size())));
    // Index m_max is the first argument too many: with a limit of 1, "a b c" reports "b".
    if (m_max >= 0 && m_positional.size() > m_max)
        return Status::failure(Message(msg::CliUnexpectedArgument, m_positional.at(m_max)));
    return Status::success();
}

// Shields the accessors from names that were not declared, for which Qt would print a warning, and
// from use before parse(), when there is no parser. The help option is not in m_options, so
// isSet("help") is false even when help was asked for.
bool CommandLine::declares(const QString &name) const
{
    return m_parser && std::any_of(m_options.begin(), m_options.end(),
                                   [&](const DeclaredOption &o) { return o.name == name; });
}

bool CommandLine::isSet(const QString &name) const
{
    return declares(name) && m_parser->isSet(name);
}

QString CommandLine::value(const QString &name) const
{
    return declares(name) ? m_parser->value(name) : QString();
}

QStringList CommandLine::values(const QString &name) const
{
    return declares(name) ? m_parser->values(name) : QStringList();
}

// Both bounds are allowed values. Text such as "12a" and numbers too big for an int fail like
// those out of range, while the fallback is returned unchecked.
Result<int> CommandLine::number(const QString &name, int min, int max, int fallback) const
{
    if (!isSet(name))
        return fallback;
    bool ok = false;
    const int n = value(name).toInt(&ok);
    if (!ok || n < min || n > max)
        return Result<int>::failure(
            Message(msg::CliNumberRange, QStringLiteral("--") + name, min, max, value(name)));
    return n;
}

// Returns 2 for a command line that does not parse and 0 after printing the help, in both cases
// without running the command; otherwise the command's own exit code.
int runParsed(CommandLine &line, const QStringList &args,
              const std::function<int(const CommandLine &)> &command)
{
    if (Status parsed = line.parse(args); !parsed) {
        say(line.path(), parsed.message());
        return 2;
    }
    if (line.helpAsked()) {
        out(line.helpText());
        return 0;
    }
    return command(line);
}

} // namespace cli
