// quillon-cli hidden: lists and edits the UID lists of a 101F8847.txt in place.
#include "cli/commands.h"
#include "cli/output.h"
#include "session/session.h"

#include <QFileInfo>

namespace {

const QStringList kDialects = {QStringLiteral("matrix"), QStringLiteral("appshell")};

HiddenUidList::Kind kindNamed(const QString &name)
{
    return name == QLatin1String("matrix") ? HiddenUidList::Kind::Matrix
                                           : HiddenUidList::Kind::Appshell;
}

int list(const QString &file, const HiddenUidList &hidden)
{
    if (!hidden.hasList(HiddenUidList::ListKey::Key8))
        return cli::fail(file, Status::failure(HiddenUidList::noListMessage()), 1);
    const std::pair<HiddenUidList::ListKey, QString> keys[] = {
        {HiddenUidList::ListKey::Key8, QStringLiteral("0x8")},
        {HiddenUidList::ListKey::KeyA, QStringLiteral("0xa")}};
    QString out;
    for (const auto &[key, name] : keys) {
        for (const QString &uid : hidden.listEntries(key))
            out += name + u'\t' + uid + u'\n';
    }
    cli::out(out);
    // A 0xa key whose line is damaged is shown as missing by the lists above.
    if (hidden.hasKeyALine() && !hidden.hasList(HiddenUidList::ListKey::KeyA))
        return cli::fail(file, Status::failure(HiddenUidList::noListMessage()), 1);
    return 0;
}

int runNew(const cli::CommandLine &line)
{
    const QString file = line.positional(0);
    // Never over a file that may be someone's only copy of their lists.
    if (QFileInfo::exists(file))
        return cli::fail(file, Message(msg::CliAlreadyExists));
    HiddenUidList hidden;
    hidden.loadTemplate(kindNamed(line.value(QStringLiteral("template"))));
    if (const Status saved = hidden.saveFile(file); !saved)
        return cli::fail(file, saved, 1);
    return 0;
}

// list, add and remove: the file is read as the editor reads a hidden-UID
// file, whatever its name.
int runOnList(const cli::CommandLine &line, const QString &action)
{
    const QString file = line.positional(0);
    Session session;
    opening::OpenTarget target;
    target.route = opening::OpenRoute::HiddenUidFile;
    target.path = target.file = file;
    if (const OpenReport read = session.open(target); !read.status)
        return cli::fail(file, read.status, 1);
    const HiddenUidList &hidden = session.hidden();
    if (action == QLatin1String("list"))
        return list(file, hidden);

    const QString uid = line.positional(1);
    const Result<Outcome> changed = [&] {
        if (action != QLatin1String("add"))
            return session.unhideUid(uid);
        const HiddenUidList::Kind kind =
            line.isSet(QStringLiteral("dialect"))
                ? kindNamed(line.value(QStringLiteral("dialect")))
                : (hidden.hasKeyALine() ? HiddenUidList::Kind::Matrix
                                        : HiddenUidList::Kind::Appshell);
        return session.hideUid(uid, line.isSet(QStringLiteral("everywhere")), kind);
    }();
    // A failure is reported with the exit code of its kind; a list that
    // stays as it was is said, exits 0 and writes nothing.
    if (!changed)
        return cli::fail(file, changed.status(), 1);
    if (changed.value() == Outcome::Unchanged) {
        cli::say(file,
                 Message(action == QLatin1String("add") ? msg::CliAlreadyListed : msg::CliNotListed,
                         uid));
        return 0;
    }
    if (const Status saved = session.saveHiddenUidFile(file); !saved)
        return cli::fail(file, saved, 1);
    return 0;
}

cli::CommandLine hiddenLine(const char *action, const char *operands, const char *summary)
{
    return cli::CommandLine(QStringLiteral("hidden ") + QLatin1String(action),
                            QString::fromLatin1(operands), QString::fromLatin1(summary))
        .dataOption();
}

} // namespace

void cli::addHiddenCommands(QList<Command> &to)
{
    to.append({QStringLiteral("hidden list"),
               [] {
                   return hiddenLine("list", "FILE",
                                     "the UIDs of a 101F8847.txt, one per line with its key")
                       .operandCount(1, 1);
               },
               [](const CommandLine &l) { return runOnList(l, QStringLiteral("list")); }, 1});
    to.append({QStringLiteral("hidden add"),
               [] {
                   return hiddenLine("add", "FILE UID", "hide an application: add its UID")
                       .flag(QStringLiteral("everywhere"),
                             QStringLiteral("hide it in every list the file holds"))
                       .choice(QStringLiteral("dialect"), kDialects,
                               QStringLiteral("the menu the list serves (else as the file says)"))
                       .operandCount(2, 2);
               },
               [](const CommandLine &l) { return runOnList(l, QStringLiteral("add")); }, 1});
    to.append({QStringLiteral("hidden remove"),
               [] {
                   return hiddenLine("remove", "FILE UID", "show an application again")
                       .operandCount(2, 2);
               },
               [](const CommandLine &l) { return runOnList(l, QStringLiteral("remove")); }, 1});
    to.append({QStringLiteral("hidden new"),
               [] {
                   CommandLine line =
                       hiddenLine("new", "FILE", "write a new hidden-UID file from a template");
                   line.option({QStringLiteral("template"), kDialects.join(u'|'),
                                QStringLiteral("the template (needed)"), false, kDialects});
                   return line.operandCount(1, 1);
               },
               [](const CommandLine &l) {
                   if (!l.isSet(QStringLiteral("template")))
                       return cli::fail(l.path(),
                                        Message(msg::CliNeedsOption, QStringLiteral("--template")));
                   return runNew(l);
               },
               1});
}
