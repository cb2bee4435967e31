// The command line of one quillon-cli command: its options declared once
// (name, value, help), parsed by QCommandLineParser, and the help text and
// the refusals (unknown, doubled or valueless options, wrong operands)
// made from the same declarations.
#pragma once

#include "base/result.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace cli {

struct DeclaredOption
{
    QString name;      // without "--"
    QString valueName; // empty for a switch
    QString help;
    bool repeatable = false;
    QStringList choices; // the values a value option accepts (any when empty)
};

class CommandLine
{
public:
    // path: the command's words ("ls", "mif pack"); operands: their syntax
    // in the usage line ("FILE|FOLDER|ZIP"); summary: one line of help.
    CommandLine(QString path, QString operands, QString summary);

    CommandLine &option(DeclaredOption declared);
    CommandLine &flag(const QString &name, const QString &help);
    CommandLine &value(const QString &name, const QString &valueName, const QString &help);
    CommandLine &choice(const QString &name, const QStringList &choices, const QString &help);
    CommandLine &repeated(const QString &name, const QString &valueName, const QString &help);
    // --data DIR, --json, --show-hidden and --show-system as every command means them.
    CommandLine &dataOption();
    CommandLine &jsonOption();
    CommandLine &filterOptions();
    // --icon-file, --icon-id, --mask-id, --skin-minor, --skin-major: an item's icon.
    CommandLine &iconOptions();
    // "hidden FILE add": the command's second word follows its first operand.
    CommandLine &actionAfterFirstOperand();
    // How many operands the command takes (max -1: no limit).
    CommandLine &operandCount(int min, int max);

    const QString &path() const { return m_path; }
    const QString &operands() const { return m_operands; }
    const QString &summary() const { return m_summary; }
    const QList<DeclaredOption> &options() const { return m_options; }
    QString helpText() const;

    // Parses args (after the command's words). A refusal carries its
    // message; --help is reported by helpAsked().
    [[nodiscard]] Status parse(const QStringList &args);
    bool helpAsked() const { return m_help; }

    // Options this command does not declare are never set (commands share code).
    bool isSet(const QString &name) const;
    QString value(const QString &name) const;
    QStringList values(const QString &name) const;
    const QStringList &positional() const { return m_positional; }
    QString positional(int i) const { return m_positional.value(i); }
    // The value of name as a number from min to max (fallback when unset).
    [[nodiscard]] Result<int> number(const QString &name, int min, int max, int fallback) const;

private:
    bool declares(const QString &name) const;
    QString m_path;
    QString m_operands;
    QString m_summary;
    QList<DeclaredOption> m_options;
    bool m_actionAfterOperand = false;
    int m_min = 0;
    int m_max = -1;
    std::shared_ptr<QCommandLineParser> m_parser; // made by parse()
    QStringList m_positional;
    bool m_help = false;
};

// Runs a parsed command line: the help, or the refusal told (exit 2), or
// the command itself. subject: what the refusals name.
int runParsed(CommandLine &line, const QStringList &args,
              const std::function<int(const CommandLine &)> &command);

} // namespace cli
