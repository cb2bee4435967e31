/*
 * Keeps done and undone commands in one vector split by m_index: commands below it are done, the
 * others wait for redo. The index moves only after a command reports success, so a failed step can
 * be tried again.
 */
#include "session/edithistory.h"

void EditHistory::push(std::unique_ptr<EditCommand> command)
{
    // This must be tested before the cut. Saved at 3, then two undos: m_index is 1, and the new
    // command makes another position 3 that is not the saved text.
    if (m_cleanIndex > m_index)
        m_cleanIndex = -1;
    m_commands.resize(size_t(m_index));
    m_commands.push_back(std::move(command));
    ++m_index;
}

QString EditHistory::undoName() const
{
    return canUndo() ? m_commands[size_t(m_index - 1)]->name() : QString();
}

QString EditHistory::redoName() const
{
    return canRedo() ? m_commands[size_t(m_index)]->name() : QString();
}

Status EditHistory::undo()
{
    if (!canUndo())
        return Status::failure(QStringLiteral("Нечего отменять"));
    if (Status s = m_commands[size_t(m_index - 1)]->undo(); !s)
        return s;
    --m_index;
    return Status::success();
}

Status EditHistory::redo()
{
    if (!canRedo())
        return Status::failure(QStringLiteral("Нечего повторять"));
    if (Status s = m_commands[size_t(m_index)]->redo(); !s)
        return s;
    ++m_index;
    return Status::success();
}

void EditHistory::clear(bool saved)
{
    m_commands.clear();
    m_index = 0;
    m_cleanIndex = saved ? 0 : -1;
}

bool EditHistory::discardFrom(int position)
{
    if (position < 0 || position > m_index)
        return false;
    m_commands.resize(size_t(position));
    if (m_cleanIndex > position)
        m_cleanIndex = -1;
    m_index = position;
    return true;
}
