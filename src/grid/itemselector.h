// How a script names a tile: by its index in the listing, by its UID
// ("uid:0x10005901") or by its caption ("name:Календарь"), and the tiles of
// a folder each such selector matches.
#pragma once

#include "document/menudialect.h"
#include "document/tilebuilder.h"

#include <QList>
#include <QString>
#include <QVector>
#include <optional>

namespace itemselect {

struct Selector
{
    enum class By { Index, Uid, Name };
    By by = By::Index;
    int index = 0; // By::Index
    QString text;  // the UID (lower case, "0x" and eight hex digits) or the caption
    bool operator==(const Selector &) const = default;
};

// "3", "uid:0x10005901" (the "0x" may be left out; any letter case) or
// "name:TEXT" (TEXT not empty); nullopt for anything else.
std::optional<Selector> parseSelector(QStringView text);

// Selectors separated by separator ("/" for a folder path, "," for a list
// of tiles); "\" before the separator or before "\" makes it part of a
// name. An empty text is the empty list; an empty part is refused.
std::optional<QList<Selector>> parseSelectors(QStringView text, QChar separator);

// The indexes in tiles of the tiles an UID or name selector matches: the
// UID in the start tag (either dialect), or the caption as the listing
// shows it (exactly, else without regard to letter case). Index selectors
// match the tile whose index is theirs.
QList<int> matchingTiles(const QVector<TileView> &tiles, const Selector &selector,
                         MenuDialect dialect);

// The UID of a tile's element, "0x" and eight lower-case digits; empty for
// a folder or an element without one.
QString tileUid(const TileView &tile, MenuDialect dialect);

} // namespace itemselect
