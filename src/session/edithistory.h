// The session's history of undoable edits: a stack of commands that were
// done, a position in it, and the position at which the document was last
// saved (the clean state the modified flag follows). QtCore only, so the
// command line can keep a history without QtGui; the windows show it.
#pragma once

#include "base/result.h"

#include <QString>
#include <memory>
#include <vector>

// One edit that has been done and can be undone and redone. Undo and redo
// may fail (a file written at once cannot be written back): a failed step
// leaves what it touched as it was before the step.
class EditCommand
{
public:
    virtual ~EditCommand() = default;
    // The edit's name as the Edit menu shows it ("Удаление", ...).
    virtual msg::Key name() const = 0;
    [[nodiscard]] virtual Status undo() = 0;
    [[nodiscard]] virtual Status redo() = 0;
};

// The names of the edits, as the windows show them after "Отменить" and
// "Повторить".
namespace editnames {
// The names the history shows for its steps (and the barrier reason).
inline constexpr msg::Key kCreateFolder = msg::UndoCreateFolder;
inline constexpr msg::Key kCreateShortcut = msg::UndoCreateShortcut;
inline constexpr msg::Key kCreateUrl = msg::UndoCreateUrl;
inline constexpr msg::Key kDelete = msg::UndoDelete;
inline constexpr msg::Key kMove = msg::UndoMove;
inline constexpr msg::Key kReorder = msg::UndoReorder;
inline constexpr msg::Key kRename = msg::UndoRename;
inline constexpr msg::Key kRenameWithEntities = msg::UndoRenameWithEntities;
inline constexpr msg::Key kEntityTexts = msg::UndoEntityTexts;
inline constexpr msg::Key kTextApply = msg::UndoTextApply;
inline constexpr msg::Key kProperties = msg::UndoProperties;
inline constexpr msg::Key kHiding = msg::UndoHiding;
inline constexpr msg::Key kHiddenList = msg::UndoHiddenList;
inline constexpr msg::Key kHiddenTemplate = msg::UndoHiddenTemplate;
inline constexpr msg::Key kHiddenUids = msg::UndoHiddenUids;
inline constexpr msg::Key kConvert = msg::UndoConvert;
inline constexpr msg::Key kClean = msg::UndoClean;
inline constexpr msg::Key kNewLanguage = msg::UndoNewLanguage;
inline constexpr msg::Key kAddLanguageFile = msg::UndoAddLanguageFile;
inline constexpr msg::Key kLanguageText = msg::UndoLanguageText;
inline constexpr msg::Key kRemoveLanguage = msg::UndoRemoveLanguage;
inline constexpr msg::Key kForcedSave = msg::UndoForcedSave;
inline constexpr msg::Key kSynchronised = msg::UndoSynchronised;
} // namespace editnames

class EditHistory
{
public:
    EditHistory() = default;
    EditHistory(const EditHistory &) = delete;
    EditHistory &operator=(const EditHistory &) = delete;

    // Takes a command that has just been done. Commands undone before it
    // can no longer be redone; a clean state among them becomes unreachable.
    void push(std::unique_ptr<EditCommand> command);

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < count(); }
    // Names of the commands the next undo and redo would run; empty when none.
    Message undoName() const;
    Message redoName() const;

    // Runs the command below the position and steps back; on failure the
    // position stays and the message comes back.
    [[nodiscard]] Status undo();
    [[nodiscard]] Status redo();

    // Open, close and a new file start a fresh, empty history; saved: the
    // texts are as last saved (else no position of the new history is clean).
    void clear(bool saved = true);
    // The document was saved here.
    void setClean() { m_cleanIndex = m_index; }
    // A file was written outside a save (a forced save of one language): no
    // state of the history is the saved one any more.
    void forgetClean() { m_cleanIndex = -1; }
    // A barrier (see EditCommand): pushed like a command, but it leaves the
    // saved state where it is, since it changes nothing of the document.
    void pushBarrier(std::unique_ptr<EditCommand> barrier);
    // The commands from position up to the current one become one command
    // named name (undone and redone as one step). False when position is
    // not below the current one.
    bool joinFrom(int position, msg::Key name);
    bool isClean() const { return m_cleanIndex == m_index; }

    int count() const { return int(m_commands.size()); }
    // How many commands are done (the next undo runs command index() - 1).
    int index() const { return m_index; }
    // Forgets the commands from position on without running them: their
    // effect was taken back by other means (a window's Cancel restoring its
    // snapshot). Refused (false) above the current position.
    [[nodiscard]] bool discardFrom(int position);
    // Makes the commands from position up to the current one a single
    // command named name (the steps of one dialog, which the user undoes as
    // one edit). Refused (false) above the current position; nothing
    // happens when fewer than two commands are there.
    [[nodiscard]] bool combineFrom(int position, msg::Key name);

private:
    std::vector<std::unique_ptr<EditCommand>> m_commands;
    int m_index = 0;
    // -1: the saved state is no longer in the history.
    int m_cleanIndex = 0;
};
