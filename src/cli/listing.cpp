#include "cli/listing.h"

#include "cli/namelists.h"
#include "cli/output.h"
#include "document/iconarchive.h"
#include "persistence/settingsfile.h"
#include "platform/datafolder.h"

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

namespace {

// A JSON string as QJsonDocument writes one: quotes, backslashes and control
// characters escaped, everything else as it is.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

// The tiles as QJsonDocument's indented form of an array of objects (keys
// in its order), written directly: building the document took longer than
// the rest of a listing of a large folder.
QString tilesJson(const QVector<TileView> &tiles)
{
    if (tiles.isEmpty())
        return QStringLiteral("[\n]\n");
    QString out = QStringLiteral("[\n");
    const auto field = [&out](const char *key) {
        out += QLatin1String("        \"") + QLatin1String(key) + QLatin1String("\": ");
    };
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const TileView &t = tiles[i];
        out += QLatin1String("    {\n");
        field("caption");
        appendJsonString(out, t.caption);
        out += QLatin1String(",\n");
        field("greyed");
        out += t.greyed ? QLatin1String("true,\n") : QLatin1String("false,\n");
        field("hint");
        appendJsonString(out, t.hint);
        out += QLatin1String(",\n");
        field("iconKey");
        appendJsonString(out, t.iconKey);
        out += QLatin1String(",\n");
        field("index");
        out += QString::number(t.index) + QLatin1String(",\n");
        field("kind");
        out += QString::number(int(t.kind)) + QLatin1String(",\n");
        field("picture");
        appendJsonString(out, pictureName(t.picture));
        out += QLatin1String(",\n");
        field("position");
        out += QString::number(t.position) + u'\n';
        out += i + 1 < tiles.size() ? QLatin1String("    },\n") : QLatin1String("    }\n");
    }
    out += QLatin1String("]\n");
    return out;
}

} // namespace

void printTiles(const QVector<TileView> &tiles, bool json)
{
    if (json) {
        out(tilesJson(tiles));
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
    (void)archive.openInDataFolder(session.names().dataFolder()); // none: built-in pictures
    const QVector<TileView> tiles = TileBuilder(session.document(), session.names(),
                                                session.scanner(), &archive, &session.dtd())
                                        .buildAll();
    archive.close();
    printTiles(tiles, json);
}

} // namespace cli
