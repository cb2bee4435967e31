// Menu text of any bytes: decoding, dialect detection, the root scan in both
// dialects, the menu-mode scan, entering every folder (and back up), and the
// conversion into the other dialect and back.
#include "document/menudocument.h"
#include "document/scanner.h"
#include "fuzzsupport.h"
#include "grid/foldernavigation.h"
#include "wholedocument/conversion.h"

namespace {

// Counts attempts to enter a folder, shared by all levels of the recursion. It is reset before
// each pass, since a count left at 400 would keep the next pass from entering anything.
int g_entered = 0;

// The range test comes before t[r.position] in the condition, so a bad position is reported
// instead of being read.
void checkTiles(const MenuDocument &doc, const MenuScanner &scanner)
{
    const QString &t = doc.text();
    for (int i = 0; i < scanner.tiles().size(); ++i) {
        const TileRecord &r = scanner.tiles()[i];
        FUZZ_ASSERT(r.position >= 0 && r.position < t.size() && t[r.position] == u'<',
                    QStringLiteral("tile %1 at %2").arg(i).arg(r.position));
        const ElementText e = scanner.elementExtent(doc, i);
        FUZZ_ASSERT(e.position >= 0 && e.position + e.text.size() <= t.size(),
                    QStringLiteral("extent of tile %1").arg(i));
        scanner.folderContentRange(doc, i);
    }
}

// Walks the folders depth first, leaving the scanner on the tiles it started with. A level deeper
// than 40 still has its tiles checked but enters nothing further.
void enterAll(const MenuDocument &doc, FolderNavigation &nav, MenuScanner &scanner, int depth)
{
    checkTiles(doc, scanner);
    if (depth > 40)
        return;
    // A copy is needed because nav works on this same scanner: entering a folder changes its
    // tiles, while the loop goes on over this level's. It is also what goUp must restore.
    const QVector<TileRecord> tiles = scanner.tiles();
    for (int i = 0; i < tiles.size() && g_entered < 400; ++i) {
        if (tiles[i].kind != ElementKind::Folder)
            continue;
        ++g_entered;
        if (!nav.enterFolder(doc, i))
            continue;
        enterAll(doc, nav, scanner, depth + 1);
        int select = -1;
        // goUp does its work inside the assertion, so the macro has to evaluate its condition in
        // every build.
        FUZZ_ASSERT(nav.goUp(doc, &select).ok(),
                    QStringLiteral("going up after entering %1").arg(i));
        FUZZ_ASSERT(scanner.tiles() == tiles, QStringLiteral("tiles differ after going up"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2 * 1024 * 1024)
        return 0;
    // Loaded from a file, as opening does.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    MenuDocument loaded;
    const Status read =
        loaded.loadFile(fuzzsupport::writeScratch(QStringLiteral("menu.xml"), bytes));
    // A NUL byte is no text of either code page: such a file is refused.
    FUZZ_ASSERT(read.ok() == !bytes.contains('\0'),
                QStringLiteral("a menu file under the cap loads unless it holds a NUL byte"));
    if (!read.ok())
        FUZZ_ASSERT(read.message().key() == msg::MenuNotText, read.error());
    const QString text = MenuDocument::decodeMenuBytes(bytes);
    if (read.ok())
        FUZZ_ASSERT(loaded.text() == text, QStringLiteral("the file loads as its bytes decode"));
    for (int pass = 0; pass < 2; ++pass) {
        MenuDocument doc;
        doc.loadText(text, QStringLiteral("fuzz.xml"), true);
        if (pass == 1)
            doc.setMatrixDialect(!doc.isMatrix());
        MenuScanner scanner;
        scanner.options.hideSystem = pass == 0;
        scanner.options.hideHidden = pass == 0;
        scanner.setSystemUids(QStringLiteral("10207a28,0xe48a4509,0x2001ae70"));
        FolderNavigation nav(scanner);
        nav.showRoot(doc);
        g_entered = 0;
        enterAll(doc, nav, scanner, 0);
        MenuScanner menuMode;
        menuMode.scanRoot(doc);
        menuMode.menuScan(doc, menuMode.rootRange());
        nav.toRoot(doc);
        nav.refresh(doc);

        // What one conversion writes, the other reads: its root is the
        // template's, so converting back always finds it.
        const auto converted = conversion::convert(text, doc.dialect());
        if (converted) {
            const auto back =
                conversion::convert(converted.value().text, converted.value().dialect);
            FUZZ_ASSERT(back.ok(), QStringLiteral("a converted menu converts back"));
        }
    }
    return 0;
}
