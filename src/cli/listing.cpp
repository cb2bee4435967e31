#include "cli/listing.h"

#include "cli/commandline.h"
#include "cli/namelists.h"
#include "cli/output.h"
#include "document/iconarchive.h"
#include "grid/foldernavigation.h"
#include "persistence/settingsfile.h"
#include "platform/datafolder.h"

#include <QFileInfo>
#include <QStringList>

namespace cli {

namespace {

QString written(const itemselect::Selector &s)
{
    switch (s.by) {
    case itemselect::Selector::By::Index:
        return QString::number(s.index);
    case itemselect::Selector::By::Uid:
        return QStringLiteral("uid:") + s.text;
    case itemselect::Selector::By::Name:
        return QStringLiteral("name:") + s.text;
    }
    return {};
}

// The tiles of the folder scanner shows, as a listing with filters f shows them.
QVector<TileView> listingOf(const Session &s, const MenuScanner &scanner, const ScanOptions &f)
{
    MenuScanner copy = scanner;
    copy.options = f;
    copy.scanFolder(s.document(), scanner.currentRange());
    return TileBuilder(s.document(), s.names(), copy, nullptr, &s.dtd()).buildAll();
}

constexpr ScanOptions kEveryTile{false, false};

// A tile as a list of candidates names it.
QString candidate(const TileView &t, MenuDialect dialect)
{
    const QString uid = itemselect::tileUid(t, dialect);
    QString name = QStringLiteral("%1 name:%2").arg(t.index).arg(t.caption);
    return uid.isEmpty() ? name : name + QStringLiteral(" uid:") + uid;
}

QString candidates(const QVector<TileView> &tiles, const QList<int> &which, MenuDialect dialect)
{
    QStringList names;
    for (int i : which)
        names << candidate(tiles.at(i), dialect);
    return names.isEmpty() ? text(Message(msg::CliEmptyFolder)) : names.join(QStringLiteral("; "));
}

// The tile selector names in the folder scanner shows: an index counts
// the tiles as filters list them, a UID or name looks at every tile.
Result<TileView> tileOf(const Session &s, const MenuScanner &scanner, const ScanOptions &filters,
                        const itemselect::Selector &selector)
{
    const MenuDialect dialect = s.document().dialect();
    if (selector.by == itemselect::Selector::By::Index) {
        const QVector<TileView> shown = listingOf(s, scanner, filters);
        if (selector.index >= shown.size())
            return Result<TileView>::failure(
                Message(msg::CliNoSuchTile, selector.index, int(shown.size())));
        return shown.at(selector.index);
    }
    const QVector<TileView> all = listingOf(s, scanner, kEveryTile);
    const QList<int> found = itemselect::matchingTiles(all, selector, dialect);
    if (found.size() == 1)
        return all.at(found.first());
    if (found.isEmpty()) {
        QList<int> every;
        for (int i = 0; i < all.size(); ++i)
            every << i;
        return Result<TileView>::failure(
            Message(msg::CliNoMatch, written(selector), candidates(all, every, dialect)));
    }
    return Result<TileView>::failure(
        Message(msg::CliAmbiguous, written(selector), candidates(all, found, dialect)));
}

int indexAt(const QVector<TileRecord> &tiles, int position)
{
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles.at(i).position == position)
            return i;
    }
    return -1;
}

bool everyTileShown(const ScanOptions &o)
{
    return !o.hideHidden && !o.hideSystem;
}

} // namespace

Result<Steps> folderSteps(const QString &option, const QString &value)
{
    const auto steps = itemselect::parseSelectors(value, u'/');
    if (!steps)
        return Result<Steps>::failure(Message(msg::CliBadFolderPath, option, value));
    return *steps;
}

Result<Steps> tileSelectors(const QString &value, bool one)
{
    const auto tiles = itemselect::parseSelectors(value, u',');
    if (!tiles || tiles->isEmpty())
        return Result<Steps>::failure(
            Message(msg::CliBadTileList, QStringLiteral("--tile"), value));
    if (one && tiles->size() > 1)
        return Result<Steps>::failure(Message(msg::CliOneTileOnly));
    for (qsizetype i = 0; i < tiles->size(); ++i) {
        if (tiles->indexOf(tiles->at(i)) != i)
            return Result<Steps>::failure(Message(msg::CliTileTwice, written(tiles->at(i))));
    }
    return *tiles;
}

namespace {

// A JSON string as QJsonDocument writes one: quotes, backslashes and control
// characters escaped, everything else as it is.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    // Walks UTF-16 units. Both halves of a surrogate pair reach the default branch and are copied
    // in turn, so characters beyond the basic plane survive.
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
    // The loop below would give the same text for no tiles; this return just skips it.
    if (tiles.isEmpty())
        return QStringLiteral("[\n]\n");
    QString out = QStringLiteral("[\n");
    const auto field = [&out](const char *key) {
        out += QLatin1String("        \"") + QLatin1String(key) + QLatin1String("\": ");
    };
    // The fields are written in alphabetical order because QJsonObject keeps its keys sorted. A
    // new field has to go in at its sorted place, and position, as the last one, has no comma
    // after it.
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
        // A number here, where the text form of printTiles writes a word.
        out += QString::number(int(t.kind)) + QLatin1String(",\n");
        field("picture");
        appendJsonString(out, pictureName(t.picture));
        out += QLatin1String(",\n");
        field("position");
        out += QString::number(t.position) + u'\n';
        // JSON allows no comma after the last element, so only tiles with a successor get one.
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
    // Indexed by the numeric value of the tile's kind, so the order must match that enum, and a
    // new kind needs a word here before it can be printed.
    static const char *kinds[] = {"item", "folder", "url"};
    for (const TileView &t : tiles) {
        // The four texts go into one arg call, which fills their places in a single pass. Chained
        // calls would rescan text already inserted, and a caption containing "%5" would have the
        // icon key put into it.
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

void CommandSession::setFilters(const CommandLine &line)
{
    m_filters.hideSystem = !line.isSet(QStringLiteral("show-system"));
    m_filters.hideHidden = !line.isSet(QStringLiteral("show-hidden"));
    m_session.setScanFilters(m_filters.hideSystem, m_filters.hideHidden);
}

OpenReport CommandSession::open(const opening::OpenTarget &target, Session::View view)
{
    // The editor asks for another file here; a shell user needs the reason.
    if (target.route == opening::OpenRoute::Missing) {
        OpenReport missing;
        missing.status = Status::failure(QFileInfo::exists(target.path)
                                             ? Message(msg::NotARegularFile, target.path)
                                             : Message(msg::FileNotFound, target.path));
        return missing;
    }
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

Status CommandSession::enter(const Steps &steps)
{
    if (auto root = m_session.enterFolder({}); !root)
        return root.status();
    for (const itemselect::Selector &step : steps) {
        auto tile = tileOf(m_session, m_session.scanner(), m_filters, step);
        if (!tile)
            return tile.status();
        if (tile.value().kind != ElementKind::Folder)
            return Status::failure(Message(msg::CliNotAFolderTile, written(step)));
        int index = indexAt(m_session.shownFolder().tiles, tile.value().position);
        if (index < 0) {
            // A hidden folder named by name or UID: entered with every tile shown.
            m_session.setScanFilters(false, false);
            m_session.refresh();
            index = indexAt(m_session.shownFolder().tiles, tile.value().position);
        }
        auto entered = m_session.openFolder(index);
        m_session.setScanFilters(m_filters.hideSystem, m_filters.hideHidden);
        if (!entered)
            return entered.status();
        m_session.refresh();
    }
    return Status::success();
}

Result<QList<int>> CommandSession::tiles(const Steps &selectors)
{
    QList<int> positions;
    for (const itemselect::Selector &s : selectors) {
        auto tile = tileOf(m_session, m_session.scanner(), m_filters, s);
        if (!tile)
            return Result<QList<int>>::failure(tile.status());
        if (positions.contains(tile.value().position))
            return Result<QList<int>>::failure(Message(msg::CliTileTwice, written(s)));
        positions << tile.value().position;
    }
    for (;;) {
        QList<int> indexes;
        for (int position : positions)
            indexes << indexAt(m_session.shownFolder().tiles, position);
        if (!indexes.contains(-1))
            return indexes;
        if (everyTileShown(m_session.scanner().options))
            return Result<QList<int>>::failure(Message(msg::CliNoSuchTile,
                                                       written(selectors.at(indexes.indexOf(-1))),
                                                       int(m_session.shownFolder().tiles.size())));
        // Hidden tiles named by name or UID: the folder lists every tile.
        m_session.setScanFilters(false, false);
        m_session.refresh();
    }
}

Result<QList<int>> CommandSession::indexPath(const Steps &steps)
{
    MenuScanner walker = m_session.scanner();
    FolderNavigation nav(walker);
    nav.showRoot(m_session.document());
    QList<int> path;
    for (const itemselect::Selector &step : steps) {
        auto tile = tileOf(m_session, walker, m_filters, step);
        if (!tile)
            return Result<QList<int>>::failure(tile.status());
        if (tile.value().kind != ElementKind::Folder)
            return Result<QList<int>>::failure(Message(msg::CliNotAFolderTile, written(step)));
        MenuScanner counted = walker;
        counted.options = m_session.scanner().options;
        counted.scanFolder(m_session.document(), walker.currentRange());
        const int index = indexAt(counted.tiles(), tile.value().position);
        if (index < 0) {
            // Counted with every tile shown: the session shows them too.
            m_session.setScanFilters(false, false);
            m_session.refresh();
            return indexPath(steps);
        }
        path << index;
        walker.options = kEveryTile;
        nav.refresh(m_session.document());
        if (auto entered = nav.enterFolder(m_session.document(),
                                           indexAt(walker.tiles(), tile.value().position));
            !entered)
            return Result<QList<int>>::failure(entered.status());
    }
    return path;
}

Status CommandSession::reopenAt(const Steps &steps)
{
    m_session.setScanFilters(m_filters.hideSystem, m_filters.hideHidden);
    const OpenReport reopened = m_session.open(m_session.document().path());
    if (!reopened.status)
        return reopened.status;
    if (!reopened.languages)
        return reopened.languages;
    return enter(steps);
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
