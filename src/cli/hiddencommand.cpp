// quillon-cli hidden: lists and edits the UID lists of a 101F8847.txt in place.
#include "cli/commands.h"
#include "cli/output.h"
#include "session/session.h"

#include <QFileInfo>

namespace {

const QString kUsage = QStringLiteral(
    "usage: quillon-cli hidden FILE list | add UID [--everywhere] [--dialect matrix|appshell]"
    " | remove UID | new --template matrix|appshell");

int usageError(const QString &why)
{
    cli::err(QStringLiteral("hidden: ") + why + u'\n' + kUsage);
    return 2;
}

int refused(const QString &why)
{
    cli::err(QStringLiteral("hidden: ") + why);
    return 1;
}

std::optional<HiddenUidList::Kind> kindNamed(const QString &name)
{
    if (name == QLatin1String("matrix"))
        return HiddenUidList::Kind::Matrix;
    if (name == QLatin1String("appshell"))
        return HiddenUidList::Kind::Appshell;
    return std::nullopt;
}

int list(const HiddenUidList &hidden)
{
    if (!hidden.hasList(HiddenUidList::ListKey::Key8))
        return refused(messages::render(HiddenUidList::noListMessage(), MessageLanguage::English));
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
        return refused(messages::render(HiddenUidList::noListMessage(), MessageLanguage::English));
    return 0;
}

} // namespace

int runHidden(const QStringList &rawArgs)
{
    QStringList args = rawArgs;
    if (args.size() < 2)
        return usageError(QStringLiteral("FILE and a command are needed"));
    const QString file = args.takeFirst();
    const QString command = args.takeFirst();

    QString uid;
    bool everywhere = false;
    std::optional<HiddenUidList::Kind> dialect;
    std::optional<HiddenUidList::Kind> templateKind;
    const bool takesUid = command == QLatin1String("add") || command == QLatin1String("remove");
    if (takesUid) {
        if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("%1 needs a UID").arg(command));
        uid = args.takeFirst();
    }
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--everywhere") && command == QLatin1String("add")) {
            everywhere = true;
        } else if ((arg == QLatin1String("--dialect") && command == QLatin1String("add")) ||
                   (arg == QLatin1String("--template") && command == QLatin1String("new"))) {
            const auto kind = args.isEmpty() ? std::nullopt : kindNamed(args.takeFirst());
            if (!kind)
                return usageError(QStringLiteral("%1 takes matrix or appshell").arg(arg));
            (arg == QLatin1String("--dialect") ? dialect : templateKind) = kind;
        } else {
            return usageError(QStringLiteral("unexpected argument %1").arg(arg));
        }
    }

    if (command == QLatin1String("new")) {
        HiddenUidList hidden;
        if (!templateKind)
            return usageError(QStringLiteral("new needs --template matrix|appshell"));
        // Never over a file that may be someone's only copy of their lists.
        if (QFileInfo::exists(file))
            return refused(QStringLiteral("\"%1\" already exists: nothing written").arg(file));
        hidden.loadTemplate(*templateKind);
        if (const Status saved = hidden.saveFile(file); !saved)
            return refused(saved.error());
        return 0;
    }
    if (command != QLatin1String("list") && !takesUid)
        return usageError(QStringLiteral("unknown command %1").arg(command));

    // The file is read as the editor reads a hidden-UID file, whatever its name.
    Session session;
    opening::OpenTarget target;
    target.route = opening::OpenRoute::HiddenUidFile;
    target.path = target.file = file;
    if (const OpenReport read = session.open(target); !read.status) {
        cli::err(QStringLiteral("hidden: ") + read.status.error());
        return 2;
    }
    const HiddenUidList &hidden = session.hidden();
    if (command == QLatin1String("list"))
        return list(hidden);

    Result<bool> changed = Result<bool>::failure(QString());
    if (command == QLatin1String("add")) {
        const HiddenUidList::Kind kind = dialect.value_or(
            hidden.hasKeyALine() ? HiddenUidList::Kind::Matrix : HiddenUidList::Kind::Appshell);
        changed = session.hideUid(uid, everywhere, kind);
    } else {
        changed = session.unhideUid(uid);
    }
    if (!changed)
        return refused(changed.error());
    if (!changed.value()) {
        cli::err(command == QLatin1String("add")
                     ? QStringLiteral("hidden: %1 is listed already: file unchanged").arg(uid)
                     : QStringLiteral("hidden: %1 is not listed: file unchanged").arg(uid));
        return 0;
    }
    if (const Status saved = session.saveHiddenUidFile(file); !saved)
        return refused(saved.error());
    return 0;
}
