/*
 * Moves between menu folders by handing ranges to a shared scanner, which holds the current range,
 * the tiles and the stack of outer ranges. Entering a folder pushes the current range and going up
 * pops it; after root, A, B the stack is root, A. Each step resets the scanner and then scans one
 * range, so tile indexes from before the step no longer apply.
 */
#include "grid/foldernavigation.h"

#include "base/textops.h"

ScanOutcome FolderNavigation::showRoot(const MenuDocument &doc)
{
    m_scanner.resetScan(true);
    m_rememberedIndex = 0;
    return m_scanner.scanRoot(doc);
}

Result<ScanOutcome> FolderNavigation::enterFolder(const MenuDocument &doc, int index)
{
    const auto &tiles = m_scanner.tiles();
    if (index < 0 || index >= tiles.size())
        return Result<ScanOutcome>::failure(Message(msg::FolderNoIcon, index));
    if (tiles[index].kind != ElementKind::Folder)
        return Result<ScanOutcome>::failure(Message(msg::FolderNotFolder, index));
    if (!m_scanner.currentRange().valid)
        return Result<ScanOutcome>::failure(Message(msg::FolderNoRoot));
    // Taken before the reset, while index still refers to the tiles on show. The push also comes
    // first, so resetScan(false) has to leave the stack alone.
    const FolderRange inner = m_scanner.folderContentRange(doc, index);
    m_scanner.folderStack().append(m_scanner.currentRange());
    m_rememberedIndex = index;
    m_scanner.resetScan(false);
    return m_scanner.scanFolder(doc, inner);
}

Result<ScanOutcome> FolderNavigation::goUp(const MenuDocument &doc, int *selectIndex)
{
    auto &stack = m_scanner.folderStack();
    if (stack.isEmpty())
        return Result<ScanOutcome>::failure(Message(msg::FolderAtRoot));
    const FolderRange range = stack.takeLast();
    const int remembered = m_rememberedIndex;
    m_scanner.resetScan(false);
    const ScanOutcome outcome = m_scanner.scanFolder(doc, range);
    // An empty folder also gives 0, so the caller cannot take the index as proof of a tile.
    if (selectIndex)
        *selectIndex = remembered < m_scanner.tiles().size() ? remembered : 0;
    return outcome;
}

ScanOutcome FolderNavigation::toRoot(const MenuDocument &doc)
{
    auto &stack = m_scanner.folderStack();
    // Copied by value, since clear() would destroy the stack element.
    const FolderRange range = stack.isEmpty() ? m_scanner.currentRange() : stack.first();
    stack.clear();
    m_scanner.resetScan(false);
    return m_scanner.scanFolder(doc, range);
}

ScanOutcome FolderNavigation::refresh(const MenuDocument &doc)
{
    m_scanner.resetScan(false);
    return m_scanner.scanFolder(doc, m_scanner.currentRange());
}

QString FolderNavigation::parentStartTag(const MenuDocument &doc, const FolderRange &range)
{
    const QString &t = doc.text();
    // A start of 0 has no tag in front, and searching from -1 would begin at the end of the text.
    if (!range.valid || range.start <= 0)
        return {};
    const int lt = int(t.lastIndexOf(QLatin1Char('<'), range.start - 1));
    if (lt < 0)
        return {};
    const int gt = text::find(t, u">", lt);
    return gt < 0 ? text::rest(t, lt) : text::copy(t, lt, gt + 1 - lt);
}
