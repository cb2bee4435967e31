// The history's own rules: positions, names, the clean state a save marks,
// a failing step that keeps the position, and forgetting commands.
#include "session/edithistory.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A step's name is a key: each letter names its step by one of the first
// eight (the joined steps below take names none of the letters used has).
msg::Key letterName(QChar letter)
{
    return msg::Key(editnames::kCreateFolder + (letter.unicode() - u'a') % 8);
}

// Appends its letter to a shared text; undo takes it off again unless the
// text was locked (a file that can no longer be written).
class AppendLetter : public EditCommand
{
public:
    AppendLetter(QString &text, const bool &locked, QChar letter)
        : m_text(text)
        , m_locked(locked)
        , m_letter(letter)
    {
        m_text.append(m_letter);
    }
    msg::Key name() const override { return letterName(m_letter); }
    Status undo() override
    {
        if (m_locked)
            return Status::failure(windowText(QStringLiteral("locked")));
        m_text.chop(1);
        return Status::success();
    }
    Status redo() override
    {
        if (m_locked)
            return Status::failure(windowText(QStringLiteral("locked")));
        m_text.append(m_letter);
        return Status::success();
    }

private:
    QString &m_text;
    const bool &m_locked;
    QChar m_letter;
};

} // namespace

TEST(EditHistory, UndoRedoNamesAndTheCleanState)
{
    QString text;
    bool locked = false;
    EditHistory h;
    EXPECT_TRUE(h.isClean());
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.undo().ok());
    EXPECT_FALSE(h.redo().ok());

    h.push(std::make_unique<AppendLetter>(text, locked, u'a'));
    h.push(std::make_unique<AppendLetter>(text, locked, u'b'));
    EXPECT_FALSE(h.isClean());
    h.setClean(); // saved after "ab"
    h.push(std::make_unique<AppendLetter>(text, locked, u'c'));
    EXPECT_EQ(h.undoName(), Message(letterName(u'c')));
    EXPECT_TRUE(h.redoName().isEmpty());

    ASSERT_TRUE(h.undo().ok());
    EXPECT_EQ(text, QStringLiteral("ab"));
    EXPECT_TRUE(h.isClean());
    EXPECT_EQ(h.redoName(), Message(letterName(u'c')));
    ASSERT_TRUE(h.undo().ok());
    ASSERT_TRUE(h.undo().ok());
    EXPECT_EQ(text, QString());
    EXPECT_FALSE(h.isClean());
    EXPECT_FALSE(h.canUndo());
    ASSERT_TRUE(h.redo().ok());
    ASSERT_TRUE(h.redo().ok());
    EXPECT_EQ(text, QStringLiteral("ab"));
    EXPECT_TRUE(h.isClean());

    // A failing step reports and keeps the position.
    locked = true;
    EXPECT_EQ(h.redo().error(), QStringLiteral("locked"));
    EXPECT_EQ(h.index(), 2);
    EXPECT_EQ(h.undo().error(), QStringLiteral("locked"));
    EXPECT_EQ(h.index(), 2);
    locked = false;

    // A new command after an undo drops the redo side; the saved state
    // cannot be reached again once it was among the dropped.
    ASSERT_TRUE(h.undo().ok());
    h.push(std::make_unique<AppendLetter>(text, locked, u'x'));
    EXPECT_EQ(text, QStringLiteral("ax"));
    EXPECT_EQ(h.count(), 2);
    EXPECT_FALSE(h.canRedo());
    EXPECT_FALSE(h.isClean());
    ASSERT_TRUE(h.undo().ok());
    EXPECT_FALSE(h.isClean()); // "a" was never saved

    // Forgetting commands: never above the position.
    EXPECT_FALSE(h.discardFrom(2));
    EXPECT_TRUE(h.discardFrom(0));
    EXPECT_EQ(h.count(), 0);
    EXPECT_FALSE(h.canUndo());

    h.clear();
    EXPECT_TRUE(h.isClean());
    h.clear(false); // unsaved work outlives the history
    EXPECT_FALSE(h.isClean());
    h.push(std::make_unique<AppendLetter>(text, locked, u'y'));
    ASSERT_TRUE(h.undo().ok());
    EXPECT_FALSE(h.isClean());
}

TEST(EditHistory, CombinedCommandsAreOneStepAndAllOrNothing)
{
    QString text;
    bool free = false, lockedA = false;
    EditHistory h;
    h.push(std::make_unique<AppendLetter>(text, free, u'x'));
    h.push(std::make_unique<AppendLetter>(text, lockedA, u'a'));
    h.setClean(); // saved after "xa"
    h.push(std::make_unique<AppendLetter>(text, free, u'b'));
    EXPECT_FALSE(h.combineFrom(4, editnames::kReorder));
    ASSERT_TRUE(h.combineFrom(1, editnames::kReorder));
    EXPECT_EQ(h.count(), 2);
    EXPECT_EQ(h.index(), 2);
    EXPECT_EQ(h.undoName(), Message(editnames::kReorder));
    // The save inside the group can no longer be reached.
    EXPECT_FALSE(h.isClean());

    ASSERT_TRUE(h.undo().ok());
    EXPECT_EQ(text, QStringLiteral("x"));
    ASSERT_TRUE(h.redo().ok());
    EXPECT_EQ(text, QStringLiteral("xab"));

    // A part that fails takes back what the step did before it.
    lockedA = true;
    EXPECT_FALSE(h.undo().ok());
    EXPECT_EQ(text, QStringLiteral("xab"));
    EXPECT_EQ(h.index(), 2);

    // A single command stays as it is; a save at the top stays reachable.
    h.setClean();
    ASSERT_TRUE(h.combineFrom(1, editnames::kRename));
    EXPECT_EQ(h.undoName(), Message(editnames::kReorder));
    EXPECT_TRUE(h.isClean());
}
