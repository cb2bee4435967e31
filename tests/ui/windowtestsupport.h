// The set-up the window tests share: the example phone menu and a real
// menu, a fresh data folder with the program-wide objects on it, fixture
// copies into temporary folders, and an edit that leaves the tiles alone.
#pragma once

#include "edits/changing.h"
#include "options/languagepack.h"
#include "session/appcontext.h"
#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace windowtest {

// The Yes/No questions of the message-box service answered with `answer`
// (their texts kept in `asked`); every other box shows as a user sees it.
struct QuestionAnswerer
{
    explicit QuestionAnswerer(bool yes)
        : answer(yes)
    {
        MessageBox::setAnswerer(
            [this](const MessageBox::Shown &box) -> std::optional<MessageBox::Button> {
                if (box.asked != (QMessageBox::Yes | QMessageBox::No))
                    return std::nullopt;
                asked << box.text;
                return answer ? QMessageBox::Yes : QMessageBox::No;
            });
    }
    ~QuestionAnswerer() { MessageBox::setAnswerer({}); }
    QuestionAnswerer(const QuestionAnswerer &) = delete;
    QuestionAnswerer &operator=(const QuestionAnswerer &) = delete;

    bool answer;
    QStringList asked;
};

// Every box of the message-box service recorded into `into` and answered
// without showing, with `answer` where the box has it, else Ok, Cancel or
// No; a prompt without a queued text is cancelled. With `questions` given,
// Yes/No questions go there instead, answered Yes when *yes is true.
// MessageBox::reset() undoes it.
inline void recordBoxes(QStringList &into, MessageBox::Button answer = QMessageBox::Ok,
                        QStringList *questions = nullptr, const bool *yes = nullptr)
{
    MessageBox::reset();
    MessageBox::setAnswering(true, answer);
    MessageBox::setAnswerer(
        [&into, questions, yes](const MessageBox::Shown &box) -> std::optional<MessageBox::Button> {
            if (questions && box.asked == (QMessageBox::Yes | QMessageBox::No)) {
                *questions << box.text;
                return yes && *yes ? QMessageBox::Yes : QMessageBox::No;
            }
            into << box.text;
            return std::nullopt; // the standing answer decides
        });
}

// Every box of the message-box service answered without showing (queued
// answers first, then `standing` where the box has it, else Ok, Cancel or
// No) and recorded; all undone when it goes.
struct AnsweredBoxes
{
    explicit AnsweredBoxes(MessageBox::Button standing = QMessageBox::NoButton)
    {
        MessageBox::reset();
        MessageBox::setAnswering(true, standing);
    }
    ~AnsweredBoxes() { MessageBox::reset(); }
    AnsweredBoxes(const AnsweredBoxes &) = delete;
    AnsweredBoxes &operator=(const AnsweredBoxes &) = delete;

    // The texts of the boxes shown so far.
    static QStringList texts()
    {
        QStringList list;
        for (const MessageBox::Shown &box : MessageBox::shown())
            list << box.text;
        return list;
    }
};

// Every language of the session dropped through its own command (nothing
// on disk changes): a window then shows its face for a menu without any.
inline void dropLanguages(Session &session)
{
    while (!session.dtd().isEmpty()) {
        if (!session.removeLanguage(0, false))
            return;
    }
}

inline const QString kExampleContent =
    QStringLiteral(QUILLON_TEST_DATA "/../../examples/phone/Private/200113dd/content");
inline const QString kExample = kExampleContent + QStringLiteral("/matrixmenudata.xml");
inline const QString kRealMenu =
    QStringLiteral(QUILLON_TEST_DATA "/phone/menu/sf.app.homescreen@c764ae4__matrixmenudata.xml");

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fixtures are read-only: a test that writes works on a copy.
inline bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir() ? !copyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

// The program-wide objects on a data folder of their own (started as the
// editor starts); defaultsRoot: the installed defaults a first start copies.
inline std::unique_ptr<AppContext> startApp(const QString &dataFolder,
                                            const QString &defaultsRoot = {})
{
    auto app = std::make_unique<AppContext>();
    app->load(dataFolder, settingsfile::Machine(), defaultsRoot);
    return app;
}

// A real, undoable edit of the menu text that leaves every tile as it is
// (a comment after the menu): the document then has unsaved changes.
inline void editWithoutChangingTiles(AppContext &app)
{
    const auto applied =
        app.session.applyText(app.document.text() + QStringLiteral("<!-- edited -->\r\n"));
    QVERIFY(applied && applied.value() == Outcome::Changed);
    QVERIFY(app.document.modified());
}

// A control found by its object name; a missing one stops the test program
// with its name.
template<typename T>
T *control(QWidget *window, const char *objectName)
{
    T *c = window->findChild<T *>(QString::fromLatin1(objectName));
    if (!c)
        qFatal("no control %s", objectName);
    return c;
}

// Every interface text a window can put on screen, with the object that
// shows it: titles, captions, hints, placeholders, group and menu titles,
// tabs, list headings, the choices of fixed lists and menu entries. Hidden
// controls count: another face of the window or a notice shows them later.
// What the user typed or loaded (edit and memo contents, editable lists) is
// data and stays out.
template<typename Visit>
void visitShownTexts(QWidget *window, Visit visit)
{
    visit(window, window->windowTitle());
    visit(window, window->toolTip());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        visit(w, w->toolTip());
        visit(w, w->windowTitle());
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            visit(w, button->text());
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            visit(w, label->text());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            visit(w, group->title());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            visit(w, edit->placeholderText());
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            visit(w, memo->placeholderText());
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            visit(w, menu->title());
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                visit(w, tabs->tabText(i));
        } else if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i)
                visit(w, combo->itemText(i));
        } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                visit(w, tree->headerItem()->text(i));
        }
    }
    for (QAction *action : window->findChildren<QAction *>()) {
        visit(action, action->text());
        visit(action, action->toolTip());
    }
}

inline QStringList shownTexts(QWidget *window)
{
    QStringList out;
    visitShownTexts(window, [&out](const QObject *, const QString &text) {
        if (!text.isEmpty())
            out << text;
    });
    return out;
}

inline bool hasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// The texts a window shows in Cyrillic, each as "objectName: text"; a window
// in the English interface has none. ownNames: texts that are names in their
// own language (a language's own name).
inline QString withoutOwnNames(QString text, const QStringList &ownNames)
{
    for (const QString &name : ownNames)
        text.remove(name);
    return text;
}

inline QStringList cyrillicTexts(QWidget *window, const QStringList &ownNames = {})
{
    QStringList found;
    visitShownTexts(window, [&](const QObject *o, const QString &text) {
        if (hasCyrillic(withoutOwnNames(text, ownNames)))
            found << o->objectName() + QStringLiteral(": ") + text;
    });
    return found;
}

// Fails the test with the texts a window shows in Cyrillic.
#define QUILLON_VERIFY_NO_CYRILLIC(window, ...)                                                    \
    do {                                                                                           \
        const QStringList russian = windowtest::cyrillicTexts(window __VA_OPT__(, ) __VA_ARGS__);  \
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(QStringLiteral(" | "))));              \
    } while (false)

// The English pack the program ships, as a user's choice of it leaves it.
inline void chooseEnglish(AppContext &app)
{
    QVERIFY(app.strings.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")));
}

// The rename window's set-up for the example's "Office" folder, whose
// three names are entities of the DTD languages.
inline changing::RenameSetup officeFolderRenameSetup()
{
    changing::RenameSetup s;
    s.startTag = QStringLiteral("<menu:folder title_name=\"&qtn_apps_office_title;\" "
                                "long_name=\"&qtn_apps_office_list;\" "
                                "short_name=\"&qtn_apps_office_grid;\">");
    s.caption = QStringLiteral("Office");
    s.windowTitle = QStringLiteral("Renaming Folder");
    s.isFolder = true;
    s.showRemoveTags = true;
    s.shortName = QStringLiteral("&qtn_apps_office_grid;");
    s.longName = QStringLiteral("&qtn_apps_office_list;");
    s.title = QStringLiteral("&qtn_apps_office_title;");
    s.shortId = QStringLiteral("qtn_apps_office_grid");
    s.longId = QStringLiteral("qtn_apps_office_list");
    s.titleId = QStringLiteral("qtn_apps_office_title");
    return s;
}

// The English pack as a user who chose it has it; false when it does not read.
inline bool chooseEnglishPack(LanguagePack &pack)
{
    pack.loadBuiltIn();
    return bool(pack.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")));
}

// Those of texts that hold Cyrillic letters once the names in
// ownNames (languages called in their own tongue) are taken out.
inline QStringList cyrillicTexts(const QStringList &texts, const QStringList &ownNames = {})
{
    QStringList out;
    for (const QString &t : texts) {
        if (hasCyrillic(withoutOwnNames(t, ownNames)))
            out << t;
    }
    return out;
}

} // namespace windowtest
