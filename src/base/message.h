// Messages by key: what the core reports (a failure, a notice, a log line)
// is a key with its arguments, never a finished sentence. The built-in
// texts of every key, English and Russian, are one table (messages/*.def);
// a language pack overrides a key as "Core.<key>"; the window or the
// command line chooses the language when it shows the message.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <type_traits>

// What kind of outcome a message reports. It decides exit codes and
// handling; nothing is decided by comparing texts.
enum class MessageKind : quint8 {
    Notice,      // not a failure: a report, a log line, a question
    Failed,      // a step that failed for a reason of its own
    Unreadable,  // a file or entry that is missing or cannot be read
    Damaged,     // input that was read but is not what it should be
    Refused,     // a value, name or request the program does not accept
    WriteFailed, // a file or folder that could not be written
    Network,     // a request to a server that failed
    Cancelled,   // stopped by the user
};

namespace msg {
enum Key : quint16 {
#ifndef Q_MOC_RUN // moc cannot read the table; it needs none of it
#define QUILLON_MESSAGE(name, kind, english, russian) name,
#include "base/messages/all.def"
#undef QUILLON_MESSAGE
#endif
    KeyCount
};
} // namespace msg

enum class MessageLanguage : quint8 { English, Russian };

class Message;

// One argument of a message: a text, or a message of its own (a reason).
class MessageArg
{
public:
    MessageArg(QString text)
        : m_text(std::move(text))
    {
    }
    MessageArg(const char *text)
        : m_text(QString::fromUtf8(text))
    {
    }
    template<typename N>
    requires std::is_integral_v<N> MessageArg(N number)
        : m_text(QString::number(number))
    {
    }
    MessageArg(const Message &message);

    bool isMessage() const { return m_message != nullptr; }
    const QString &text() const { return m_text; }
    const Message *message() const { return m_message.get(); }

private:
    QString m_text;
    std::shared_ptr<const Message> m_message;
};

class Message
{
public:
    // The empty message (a success has one).
    Message() = default;
    template<typename... Args>
    explicit Message(msg::Key key, Args &&...args)
        : m_key(key)
        , m_args{MessageArg(std::forward<Args>(args))...}
        , m_set(true)
    {
    }

    bool isEmpty() const { return !m_set; }
    msg::Key key() const { return m_key; }
    const QList<MessageArg> &args() const { return m_args; }
    MessageKind kind() const;
    // The argument i as text (a nested message in English).
    QString argText(int i) const;
    bool operator==(const Message &other) const;

private:
    msg::Key m_key = msg::KeyCount;
    QList<MessageArg> m_args;
    bool m_set = false;
};

// A text a window already has in the interface's language (one of the
// pack's own texts), carried as a failure's message as it is.
inline Message windowText(const QString &text)
{
    return Message(msg::Text, text);
}

namespace messages {

// The key's name as packs spell it after "Core." ("FileNotFound").
QString keyName(msg::Key key);
// The key of a name, or KeyCount for an unknown name.
msg::Key keyOfName(QStringView name);
MessageKind kindOf(msg::Key key);
// The built-in text of a key ("%1" ... "%9" for its arguments).
QString builtInText(msg::Key key, MessageLanguage language);

// Where the pattern of a key comes from when a message is shown: a pack's
// override, else the built-in text of the fallback language.
class TextSource
{
public:
    virtual ~TextSource() = default;
    // The pattern of key, or a null string when this source has none.
    virtual QString pattern(msg::Key key) const = 0;
    virtual MessageLanguage fallback() const = 0;
};

// The message in a language (nested messages too): each "%N" of the
// pattern becomes argument N, in one pass, so an argument that holds "%2"
// stays as it is.
QString render(const Message &message, MessageLanguage language);
QString render(const Message &message, const TextSource &source);

// Every message of a list in a language, joined by separator (logs, tests
// and the command line's reports).
QString renderAll(const QList<Message> &list, const QString &separator,
                  MessageLanguage language = MessageLanguage::English);

// The language for a system language: Russian for Russian and Ukrainian
// (the rule that picks the interface's first language), else English.
MessageLanguage languageFor(QLocale::Language systemLanguage);

} // namespace messages
