/*
 * Shows message boxes, questions and text prompts with captions from the language pack, and can
 * answer them itself when a test has prepared that. The blocking boxes all end in show(), which
 * records the box and then looks for an answer in the queue, the answerer and the answering mode,
 * in that order, before it puts a real QMessageBox on screen. The modeless box and the text prompt
 * follow the same pattern on their own. They share one Hook object, so answers must be queued
 * before the box they are meant for, and reset() clears what one test leaves to the next.
 */
#include "ui/messagebox.h"

#include "options/languagepack.h"
#include "options/uitexts.h"

#include <QInputDialog>
#include <QPushButton>
#include <deque>

namespace {

// Test state only: a running editor never queues answers.
struct Hook
{
    std::deque<MessageBox::Button> answers;
    // The flag is false for a queued cancel and true for a given text, which may be empty.
    std::deque<std::pair<bool, QString>> texts;
    bool answering = false;
    MessageBox::Button standing = QMessageBox::NoButton;
    MessageBox::Answerer answerer;
    QList<MessageBox::Shown> shown;
};

Hook &hook()
{
    // The state is built on first use and lives until the program ends, so the static methods need
    // no object to work on.
    static Hook h;
    return h;
}

// A lone CR would not break the line in a message box.
QString boxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The title falls back in two steps: the caller's, then the language pack's, then the fixed name
// when the pack has none.
QString titleOr(const LanguagePack &strings, const QString &title)
{
    if (!title.isEmpty())
        return title;
    const QString own = strings.extra(QStringLiteral("MessageBox.Title"));
    return own.isEmpty() ? QStringLiteral("Quillon") : own;
}

constexpr MessageBox::Button kOrder[] = {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No,
                                         QMessageBox::Cancel};

// Turns the flags into a list in the order of kOrder, so No|Yes gives Yes, No. A button that is
// not in kOrder is left out, and so gets neither a recorded text nor a translated caption.
QList<MessageBox::Button> buttonList(MessageBox::Buttons buttons)
{
    QList<MessageBox::Button> list;
    for (MessageBox::Button b : kOrder) {
        if (buttons.testFlag(b))
            list << b;
    }
    return list;
}

// The standing answer counts only if the box has that button. Without one, a Yes/No box gives No,
// since neither Ok nor Cancel is there; a box with Yes alone falls through to the list and gives
// Yes.
MessageBox::Button unqueuedAnswer(MessageBox::Buttons buttons, MessageBox::Button standing)
{
    if (standing != QMessageBox::NoButton && buttons.testFlag(standing))
        return standing;
    for (MessageBox::Button b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::No}) {
        if (buttons.testFlag(b))
            return b;
    }
    const QList<MessageBox::Button> list = buttonList(buttons);
    return list.isEmpty() ? QMessageBox::Ok : list.first();
}

} // namespace

// An empty result means there is no translation, or a button outside the four cases; callers then
// keep Qt's own caption.
QString MessageBox::buttonText(const LanguagePack &strings, Button button)
{
    QString text;
    switch (button) {
    case QMessageBox::Ok:
        text = strings.extra(QStringLiteral("MessageBox.Ok"));
        break;
    case QMessageBox::Cancel:
        text = strings.str(ui::text::Cancel);
        break;
    case QMessageBox::Yes:
        text = strings.extra(QStringLiteral("MessageBox.Yes"));
        break;
    case QMessageBox::No:
        text = strings.extra(QStringLiteral("MessageBox.No"));
        break;
    default:
        break;
    }
    return text.trimmed();
}

MessageBox::Button MessageBox::show(QWidget *parent, const LanguagePack &strings,
                                    QMessageBox::Icon icon, const QString &text, Buttons buttons,
                                    const QString &title, Button defaultButton)
{
    // A box without buttons could not be answered, so empty flags become Ok before they are
    // recorded.
    if (!buttons)
        buttons = QMessageBox::Ok;
    Shown shown{icon, titleOr(strings, title), text, {}, buttons};
    for (Button b : buttonList(buttons))
        shown.buttons << buttonText(strings, b);
    Hook &h = hook();
    // Recording comes before the search for an answer, so boxes that never reach the screen are
    // listed too. The text is stored before boxText() changes its line ends.
    h.shown << shown;
    // A queued answer is returned as it is, without a check that the box has that button.
    if (!h.answers.empty()) {
        const Button answer = h.answers.front();
        h.answers.pop_front();
        return answer;
    }
    if (h.answerer) {
        if (const std::optional<Button> answer = h.answerer(shown))
            return *answer;
    }
    if (h.answering)
        return unqueuedAnswer(buttons, h.standing);

    QMessageBox box(icon, shown.title, boxText(text), buttons, parent);
    for (Button b : buttonList(buttons)) {
        const QString caption = buttonText(strings, b);
        if (!caption.isEmpty())
            box.button(b)->setText(caption);
    }
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec() returns the pressed standard button as an int, hence the cast.
    return Button(box.exec());
}

void MessageBox::showModeless(QWidget *parent, const LanguagePack &strings, QMessageBox::Icon icon,
                              const QString &text, const QString &title, const QString &objectName)
{
    Hook &h = hook();
    const Shown shown{icon,
                      titleOr(strings, title),
                      text,
                      {buttonText(strings, QMessageBox::Ok)},
                      QMessageBox::Ok};
    h.shown << shown;
    if (!h.answers.empty()) {
        // The value does not matter for a box with only Ok, but it is taken off so that the queue
        // stays in step with the boxes.
        h.answers.pop_front();
        return;
    }
    // The answerer is asked only while answering is off, and whatever button it gives just keeps
    // the box from being shown.
    if (h.answering || (h.answerer && h.answerer(shown)))
        return;
    auto *box =
        new QMessageBox(icon, titleOr(strings, title), boxText(text), QMessageBox::Ok, parent);
    if (const QString ok = buttonText(strings, QMessageBox::Ok); !ok.isEmpty())
        box->button(QMessageBox::Ok)->setText(ok);
    box->setObjectName(objectName);
    // The box lives on after this function returns, so it is on the heap and is freed by its own
    // closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MessageBox::inform(QWidget *parent, const LanguagePack &strings, const QString &text,
                        const QString &title)
{
    show(parent, strings, QMessageBox::Information, text, QMessageBox::Ok, title);
}

void MessageBox::warn(QWidget *parent, const LanguagePack &strings, const QString &text,
                      const QString &title)
{
    show(parent, strings, QMessageBox::Warning, text, QMessageBox::Ok, title);
}

void MessageBox::warn(QWidget *parent, const LanguagePack &strings, const Status &failure,
                      const QString &title)
{
    warn(parent, strings, strings.text(failure), title);
}

bool MessageBox::ask(QWidget *parent, const LanguagePack &strings, const QString &question,
                     const QString &title)
{
    // Anything but Yes counts as no, including closing the box.
    return show(parent, strings, QMessageBox::Question, question,
                QMessageBox::Yes | QMessageBox::No, title) == QMessageBox::Yes;
}

std::optional<QString> MessageBox::askText(QWidget *parent, const LanguagePack &strings,
                                           const QString &title, const QString &prompt,
                                           const QString &initial)
{
    // Prompts draw on the text queue alone: a queued button answer stays for the next box, and the
    // answerer is not consulted.
    Hook &h = hook();
    h.shown << Shown{
        QMessageBox::Question,
        titleOr(strings, title),
        prompt,
        {buttonText(strings, QMessageBox::Ok), buttonText(strings, QMessageBox::Cancel)},
        QMessageBox::Ok | QMessageBox::Cancel};
    if (!h.texts.empty()) {
        // A queued cancel is kept as a flag beside its text.
        const auto [given, answer] = h.texts.front();
        h.texts.pop_front();
        if (!given)
            return std::nullopt;
        return answer;
    }
    if (h.answering)
        return std::nullopt;
    QInputDialog dialog(parent);
    dialog.setWindowTitle(titleOr(strings, title));
    dialog.setLabelText(boxText(prompt));
    dialog.setTextValue(initial);
    const QString ok = buttonText(strings, QMessageBox::Ok);
    const QString cancel = buttonText(strings, QMessageBox::Cancel);
    if (!ok.isEmpty())
        dialog.setOkButtonText(ok);
    if (!cancel.isEmpty())
        dialog.setCancelButtonText(cancel);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void MessageBox::setAnswerer(Answerer answerer)
{
    hook().answerer = std::move(answerer);
}

void MessageBox::setNextAnswer(Button answer)
{
    hook().answers.push_back(answer);
}

void MessageBox::setNextText(std::optional<QString> answer)
{
    // The flag keeps a queued empty text apart from a queued cancel, which would otherwise both be
    // an empty string.
    hook().texts.emplace_back(answer.has_value(), answer.value_or(QString()));
}

void MessageBox::setAnswering(bool on, Button standing)
{
    hook().answering = on;
    hook().standing = standing;
}

QList<MessageBox::Shown> MessageBox::shown()
{
    return hook().shown;
}

QList<MessageBox::Shown> MessageBox::takeShown()
{
    // The record is moved out and replaced by an empty list in one step.
    return std::exchange(hook().shown, {});
}

void MessageBox::reset()
{
    // A fresh Hook also drops the answerer and the standing button.
    hook() = Hook{};
}
