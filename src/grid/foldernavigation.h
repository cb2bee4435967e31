// Walking the folders of a menu: entering a folder tile, going up, back to
// the root and refreshing, as ranges on the scanner's folder stack. The grid
// window and the command-line tool share these steps.
#pragma once

#include "base/result.h"
#include "document/scanner.h"

class FolderNavigation
{
public:
    explicit FolderNavigation(MenuScanner &scanner)
        : m_scanner(scanner)
    {
    }
    const MenuScanner &scanner() const { return m_scanner; }

    // Loads the root: a full reset, then the root search and its scan.
    ScanOutcome showRoot(const MenuDocument &doc);
    // Enters folder tile index: pushes the current range and scans the
    // folder's content range. Fails when the tile is not a folder. (OpenFolder)
    Result<ScanOutcome> enterFolder(const MenuDocument &doc, int index);
    bool canGoUp() const { return !m_scanner.folderStack().isEmpty(); }
    // "^up": pops the last range and scans it. The tile index to select
    // afterwards is the folder entered last (0 when out of range): only one
    // level is remembered, as the editor always did.
    Result<ScanOutcome> goUp(const MenuDocument &doc, int *selectIndex = nullptr);
    // "В корень": scans the bottom of the stack (or the current range) and
    // clears the stack.
    ScanOutcome toRoot(const MenuDocument &doc);
    // Re-scans the current range.
    ScanOutcome refresh(const MenuDocument &doc);

    // The start tag of the folder whose content starts at range.start (the
    // last "<" before it), for the folder title after going up.
    static QString parentStartTag(const MenuDocument &doc, const FolderRange &range);

private:
    MenuScanner &m_scanner;
    int m_rememberedIndex = 0;
};
