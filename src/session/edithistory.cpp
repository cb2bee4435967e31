/*
 * Keeps the done commands below m_index and the undone ones from it upwards, so undo runs
 * m_commands[m_index - 1] and redo runs m_commands[m_index]. m_cleanIndex marks the saved position
 * in the same numbering. A method that cuts or merges commands has to move or forget that mark,
 * because isClean() only compares the two numbers.
 */
#include "session/edithistory.h"

void EditHistory::push(std::unique_ptr<EditCommand> command)
{
    // Saved at 3, undone to 1, then pushed: position 3 would later be a different state, so the
    // mark is dropped.
    if (m_cleanIndex > m_index)
        m_cleanIndex = -1;
    m_commands.resize(size_t(m_index));
    m_commands.push_back(std::move(command));
    ++m_index;
}

namespace {

// Several commands done as one step: undone last first, redone in order; a
// failure in the middle puts back the steps already run.
class JoinedCommand : public EditCommand
{
public:
    JoinedCommand(msg::Key name, std::vector<std::unique_ptr<EditCommand>> parts)
        : m_name(name)
        , m_parts(std::move(parts))
    {
    }
    msg::Key name() const override { return m_name; }
    Status undo() override
    {
        for (size_t i = m_parts.size(); i-- > 0;) {
            if (Status s = m_parts[i]->undo(); !s) {
                // The parts after i were already undone in this call; redoing them in ascending
                // order restores the state before it.
                for (size_t j = i + 1; j < m_parts.size(); ++j)
                    (void)m_parts[j]->redo();
                return s;
            }
        }
        return Status::success();
    }
    Status redo() override
    {
        for (size_t i = 0; i < m_parts.size(); ++i) {
            if (Status s = m_parts[i]->redo(); !s) {
                for (size_t j = i; j-- > 0;)
                    (void)m_parts[j]->undo();
                return s;
            }
        }
        return Status::success();
    }

private:
    msg::Key m_name;
    std::vector<std::unique_ptr<EditCommand>> m_parts;
};

} // namespace

void EditHistory::pushBarrier(std::unique_ptr<EditCommand> barrier)
{
    const bool clean = isClean();
    push(std::move(barrier));
    // A clean mark moves along with the position, for example both from 2 to 3.
    if (clean)
        m_cleanIndex = m_index;
}

bool EditHistory::joinFrom(int position, msg::Key name)
{
    if (position < 0 || position >= m_index)
        return false;
    if (m_index - position == 1)
        return true;
    std::vector<std::unique_ptr<EditCommand>> parts;
    for (int i = position; i < m_index; ++i)
        parts.push_back(std::move(m_commands[size_t(i)]));
    // This also drops undone commands above m_index. Joining from 2 with the index and the clean
    // mark at 5 leaves both at 3.
    m_commands.resize(size_t(position));
    m_commands.push_back(std::make_unique<JoinedCommand>(name, std::move(parts)));
    // A saved state inside the joined steps can no longer be reached.
    if (m_cleanIndex > position && m_cleanIndex < m_index)
        m_cleanIndex = -1;
    else if (m_cleanIndex >= m_index)
        m_cleanIndex = m_cleanIndex == m_index ? position + 1 : -1;
    m_index = position + 1;
    return true;
}

Message EditHistory::undoName() const
{
    return canUndo() ? Message(m_commands[size_t(m_index - 1)]->name()) : Message();
}

Message EditHistory::redoName() const
{
    return canRedo() ? Message(m_commands[size_t(m_index)]->name()) : Message();
}

Status EditHistory::undo()
{
    if (!canUndo())
        return Status::failure(Message(msg::UndoNothing));
    if (Status s = m_commands[size_t(m_index - 1)]->undo(); !s)
        return s;
    --m_index;
    return Status::success();
}

Status EditHistory::redo()
{
    if (!canRedo())
        return Status::failure(Message(msg::UndoNothingToRedo));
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
    // A mark equal to position survives, since that state is still reachable.
    if (m_cleanIndex > position)
        m_cleanIndex = -1;
    m_index = position;
    return true;
}

bool EditHistory::combineFrom(int position, msg::Key name)
{
    if (position < 0 || position > m_index)
        return false;
    // Fewer than two commands count as success here, so position == m_index gives true where
    // joinFrom() gives false.
    return m_index - position < 2 || joinFrom(position, name);
}
