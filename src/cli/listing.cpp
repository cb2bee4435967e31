#include "cli/listing.h"

#include "cli/namelists.h"
#include "cli/output.h"
#include "document/iconarchive.h"
#include "persistence/settingsfile.h"
#include "platform/datafolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace cli {

Result<QList<int>> parseIndexPath(const QString &path)
{
    QList<int> indexes;
    if (path.isEmpty())
        return indexes;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        bool ok = false;
        const int i = part.toInt(&ok);
        if (!ok || i < 0)
            return Result<QList<int>>::failure(
                QStringLiteral("неверный путь папки \"%1\": ожидаются номера иконок через /")
                    .arg(path));
        indexes << i;
    }
    return indexes;
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1String("\n\r"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

void printTiles(const QVector<TileView> &tiles, bool json)
{
    if (json) {
        QJsonArray array;
        for (const TileView &t : tiles) {
            array.append(QJsonObject{{QStringLiteral("index"), t.index},
                                     {QStringLiteral("kind"), int(t.kind)},
                                     {QStringLiteral("position"), t.position},
                                     {QStringLiteral("caption"), t.caption},
                                     {QStringLiteral("iconKey"), t.iconKey},
                                     {QStringLiteral("greyed"), t.greyed},
                                     {QStringLiteral("hint"), t.hint},
                                     {QStringLiteral("picture"), pictureName(t.picture)}});
        }
        out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return;
    }
    static const char *kinds[] = {"item", "folder", "url"};
    for (const TileView &t : tiles) {
        out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                .arg(t.index)
                .arg(QLatin1String(kinds[int(t.kind)]))
                .arg(t.position)
                .arg(t.caption, t.iconKey,
                     t.greyed ? QStringLiteral("greyed") : QStringLiteral("normal"),
                     pictureName(t.picture)));
    }
}

CommandSession::CommandSession(const QString &dataDir, bool writeNames)
    : m_dataFolder(platform::resolveDataFolder(dataDir))
{
    m_session.applySettings(
        settingsfile::loadSettings(m_dataFolder, settingsfile::Machine()).settings);
    m_session.loadNames(m_dataFolder, starterFolderOf(m_dataFolder), writeNames);
}

OpenReport CommandSession::open(const opening::OpenTarget &target, Session::View view)
{
    if (target.route == opening::OpenRoute::ZipArchive && !m_temp.isValid()) {
        if (const Status made = m_temp.create(m_dataFolder); !made) {
            OpenReport failed;
            failed.status = made;
            return failed;
        }
        m_session.setTempFolder(&m_temp);
    }
    return m_session.open(target, view);
}

Status CommandSession::reopenAt(const QList<int> &path)
{
    const OpenReport reopened = m_session.open(m_session.document().path());
    if (!reopened.status)
        return reopened.status;
    if (!reopened.languages)
        return reopened.languages;
    if (auto entered = m_session.enterFolder(path); !entered)
        return Status::failure(entered.error());
    return Status::success();
}

QString notAMenuFile(const QString &file)
{
    return QStringLiteral("\"%1\" не файл меню").arg(file);
}

QString holdsNoMenu(const QString &file)
{
    return QStringLiteral("\"%1\" не файл меню и не содержит его").arg(file);
}

void printFolder(const Session &session, bool json)
{
    IconArchive archive;
    archive.openInDataFolder(session.names().dataFolder());
    const QVector<TileView> tiles = TileBuilder(session.document(), session.names(),
                                                session.scanner(), &archive, &session.dtd())
                                        .buildAll();
    archive.close();
    printTiles(tiles, json);
}

} // namespace cli
