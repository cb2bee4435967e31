// The one message-box service of the windows: every message, question and
// one-line prompt goes through it, with the title and the button texts from
// the interface's language pack. Tests queue answers and read what was
// shown, the way a user would have seen it.
#pragma once

#include "base/result.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class LanguagePack;

// The status of a failure, whether it came as a Status or inside a Result.
inline const Status &statusOf(const Status &status)
{
    return status;
}
template<typename T>
const Status &statusOf(const Result<T> &result)
{
    return result.status();
}

class QWidget;

class MessageBox
{
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    // What a box showed: its icon, title, text (as the window gave it; the
    // box itself breaks lines at CR too) and the buttons' texts in a fixed
    // order: Ok, Yes, No, Cancel (a prompt records Ok and Cancel).
    struct Shown
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QStringList buttons;
        Buttons asked; // the buttons as flags (a prompt: Ok and Cancel)
    };

    // A box with the given buttons; the answer the user chose (the escape
    // button when the box was closed). An empty title is the program's.
    static Button show(QWidget *parent, const LanguagePack &strings, QMessageBox::Icon icon,
                       const QString &text, Buttons buttons = QMessageBox::Ok,
                       const QString &title = {}, Button defaultButton = QMessageBox::NoButton);
    static void inform(QWidget *parent, const LanguagePack &strings, const QString &text,
                       const QString &title = {});
    static void warn(QWidget *parent, const LanguagePack &strings, const QString &text,
                     const QString &title = {});
    // A failure of the core, in the interface's language.
    static void warn(QWidget *parent, const LanguagePack &strings, const Status &failure,
                     const QString &title = {});
    template<typename T>
    static void warn(QWidget *parent, const LanguagePack &strings, const Result<T> &failure,
                     const QString &title = {})
    {
        warn(parent, strings, failure.status(), title);
    }
    // A Yes/No question; true for Yes.
    static bool ask(QWidget *parent, const LanguagePack &strings, const QString &question,
                    const QString &title = {});
    // A one-line text prompt; nothing when cancelled.
    static std::optional<QString> askText(QWidget *parent, const LanguagePack &strings,
                                          const QString &title, const QString &prompt,
                                          const QString &initial = {});

    // A box that does not block its window (it deletes
    // itself when closed); objectName lets a window find it again.
    static void showModeless(QWidget *parent, const LanguagePack &strings, QMessageBox::Icon icon,
                             const QString &text, const QString &title, const QString &objectName);

    // The text a button shows in the interface's language.
    static QString buttonText(const LanguagePack &strings, Button button);

    // Test hook. A queued answer is taken by the next box (or prompt)
    // without showing it. With answering on, a box that finds no queued
    // answer is not shown either: it takes `standing` when it has that
    // button, else Ok, else Cancel, else No; a prompt without a queued
    // answer is cancelled. Every box is recorded.
    static void setNextAnswer(Button answer);
    static void setNextText(std::optional<QString> answer);
    static void setAnswering(bool on, Button standing = QMessageBox::NoButton);
    // A test's own rule, asked for each box that found no queued answer:
    // an answer, or none to go on (to answering, else to showing the box).
    using Answerer = std::function<std::optional<Button>(const Shown &box)>;
    static void setAnswerer(Answerer answerer);
    static QList<Shown> shown();
    // What was shown since the last call, forgetting it.
    static QList<Shown> takeShown();
    // No queued answers, answering off, nothing recorded.
    static void reset();
};
