// Lists the direct children of one menu folder by walking the tags of its
// range with plain substring searches (the menu is never parsed into a tree,
// so formatting, comments and unknown attributes survive every edit).
#pragma once

#include "document/menudocument.h"

#include <QString>
#include <QVector>

// The characters [start, end) of the text are exactly the children of one
// folder. An entered self-closing folder gives start > end: it holds nothing.
struct FolderRange
{
    int start = -1;
    int end = -1;
    bool valid = false;

    static FolderRange of(int start, int end) { return {start, end, true}; }
    bool operator==(const FolderRange &o) const = default;
};

enum class ElementKind : int { Item = 0, Folder = 1, Url = 2 };

// One admitted child of the scanned folder, in text order.
struct TileRecord
{
    int position = 0; // index of the element's "<" in the text
    ElementKind kind = ElementKind::Item;
    // Folders: the index just after the ">" of the folder's own closing tag
    // (or of its "/>"), found by the comment-aware depth walk; -1 when the
    // folder is not closed inside the range.
    int folderEnd = -1;

    bool operator==(const TileRecord &o) const = default;
};

struct ScanOptions
{
    bool hideSystem = true; // "Скрывать сист. иконки"
    bool hideHidden = true; // "Не отображать скрытые"
};

// Folder boundaries reported by a menu-mode scan (for the move-to menu).
struct FolderReport
{
    enum Kind { TopStart, NestedStart, NestedEnd, TopEnd };
    Kind kind;
    QString tag;      // the start tag (start reports)
    int position = 0; // index just after the closing ">" (end reports)
};

struct ElementText
{
    int position = 0;
    QString text;
    bool isFolder = false;
};

struct ScanOutcome
{
    bool overflow = false;
    int overflowSteps = 0; // the step count when the limit was passed
    int steps = 0;         // steps of the whole scan (shown in the hidden label)
};

// Why a text shows no root folder, for the user. A text whose root walk ran
// into the step limit counts as found here: the overflow report covers it.
struct RootDiagnosis
{
    enum class Problem {
        None,            // the root folder was found and closes
        EmptyText,       // nothing but blanks
        NoRoot,          // no folder marked root_level
        UnclosedComment, // a "<!--" inside the root without its "-->"
        UnclosedTag,     // a "<" inside the root without its ">"
        UnclosedRoot,    // the root folder has no closing tag
    };
    Problem problem = Problem::None;
    int line = 0;       // 1-based line of the comment, tag or root start tag
    QString closingTag; // UnclosedRoot: the tag that is missing

    bool ok() const { return problem == Problem::None; }
    // One line for the folder title's place.
    Message title() const;
    // What was not found and where (the reason a command line gives).
    Message reason() const;
    // The reason, and that the text can be mended in the text pane and
    // applied (what the editor says).
    Message message() const;
};

class MenuScanner
{
public:
    // What the editor says when a scan passes its step limit.
    static Message overflowMessage();
    static constexpr int kRootStepLimit = 1000;
    static constexpr int kFolderStepLimit = 1500;

    // Scan inputs besides the document.
    ScanOptions options;
    // Lower-cased system UID list and lower-cased hidden-UID text.
    void setSystemUids(const QString &list);
    void setHiddenText(const QString &text);
    const QString &systemUidsLower() const { return m_systemUids; }
    const QString &hiddenTextLower() const { return m_hiddenText; }

    // Walks the root folder as scanRoot does and says what stops it.
    static RootDiagnosis diagnoseRoot(const MenuDocument &doc);

    // Finds the root folder and scans it. Without a root (no marker, an
    // unclosed root or a search stopped by the step limit) no tiles are
    // built and currentRange is marked invalid. (GetMainBody)
    ScanOutcome scanRoot(const MenuDocument &doc);
    // Grid-mode scan of one range: records it as currentRange and lists the
    // admitted children as tiles. (Parser)
    ScanOutcome scanFolder(const MenuDocument &doc, const FolderRange &range);
    // Menu-mode scan: reports folder starts and ends, builds no tiles and
    // keeps currentRange and LastFolderEnd as they are.
    QVector<FolderReport> menuScan(const MenuDocument &doc, const FolderRange &range,
                                   ScanOutcome *outcome = nullptr);

    // The full text of a tile's element.
    ElementText elementExtent(const MenuDocument &doc, int tileIndex) const;
    // The same for tile records kept elsewhere (edits keep their own copy).
    static ElementText elementExtentOf(const MenuDocument &doc, const QVector<TileRecord> &tiles,
                                       int lastFolderEnd, int tileIndex);
    // The content range of a folder tile, as entering it computes it.
    FolderRange folderContentRange(const MenuDocument &doc, int tileIndex) const;

    // Forgets the tiles; with full also the folder stack and ranges.
    void resetScan(bool full); // Destroyer

    const QVector<TileRecord> &tiles() const { return m_tiles; }
    const FolderRange &currentRange() const { return m_currentRange; }
    void setCurrentRange(const FolderRange &r) { m_currentRange = r; }
    QVector<FolderRange> &folderStack() { return m_folderStack; }
    const QVector<FolderRange> &folderStack() const { return m_folderStack; }
    int lastFolderEnd() const { return m_lastFolderEnd; }
    int scanSteps() const { return m_scanSteps; }
    int lastScanSteps() const { return m_lastScanSteps; }
    const FolderRange &rootRange() const { return m_rootRange; }

    // Scan filters on a start tag.
    static bool isItemElement(QStringView tag, const DialectTags &tags);
    // A system application the options hide (sysuid).
    bool isHiddenSystemUid(QStringView tag, MenuDialect dialect) const;
    bool isShownByFlags(QStringView tag) const;
    bool isInHiddenList(QStringView tag, MenuDialect dialect) const;
    bool admits(QStringView tag, const MenuDocument &doc) const;

private:
    ScanOutcome scan(const MenuDocument &doc, const FolderRange &range, bool menuMode,
                     QVector<FolderReport> *reports);
    static int stepLimit(const MenuDocument &doc, int base);

    QVector<TileRecord> m_tiles;
    FolderRange m_currentRange;
    FolderRange m_rootRange;
    QVector<FolderRange> m_folderStack;
    int m_lastFolderEnd = -1;
    int m_scanSteps = 0;
    int m_lastScanSteps = 0;
    QString m_systemUids;
    QString m_hiddenText;
};
