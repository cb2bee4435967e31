/*
 * Turns message keys and their arguments into text. The built-in patterns sit in a constant table
 * indexed by key, and a text source can supply other patterns ahead of them. Rendering asks the
 * source for a pattern, falls back to the table when it gets a null string, and substitutes
 * arguments, calling itself for those that are messages. Rendering by language alone goes the same
 * way through a small source backed by the table.
 */
#include "base/message.h"

#include <array>

namespace {

struct Entry
{
    const char *name;
    MessageKind kind;
    const char *english;
    const char *russian;
};

// The table names kinds without their enum's name.
using enum MessageKind;

// The same definition list produces the Key enum, so a key's number is also its row here.
// Reordering the list moves both together.
constexpr std::array<Entry, msg::KeyCount> kTable{{
#define QUILLON_MESSAGE(name, kind, english, russian) {#name, kind, english, russian},
#include "base/messages/all.def"
#undef QUILLON_MESSAGE
}};

// Lets the rendering by language share the code written for text sources, with the table as both
// source and fallback.
class BuiltIn final : public messages::TextSource
{
public:
    explicit BuiltIn(MessageLanguage language)
        : m_language(language)
    {
    }
    QString pattern(msg::Key key) const override { return messages::builtInText(key, m_language); }
    MessageLanguage fallback() const override { return m_language; }

private:
    MessageLanguage m_language;
};

} // namespace

// Defined here because Message is still incomplete where the header declares this class. The
// nested message is copied once, and copies of the argument share that constant object.
MessageArg::MessageArg(const Message &message)
    : m_message(std::make_shared<const Message>(message))
{
}

MessageKind Message::kind() const
{
    return m_set ? messages::kindOf(m_key) : MessageKind::Notice;
}

QString Message::argText(int i) const
{
    // An index outside the arguments gives an empty string, so callers need not check the count
    // first.
    if (i < 0 || i >= m_args.size())
        return {};
    const MessageArg &a = m_args.at(i);
    return a.isMessage() ? messages::render(*a.message(), MessageLanguage::English) : a.text();
}

bool Message::operator==(const Message &other) const
{
    if (m_set != other.m_set || m_key != other.m_key || m_args.size() != other.m_args.size())
        return false;
    for (int i = 0; i < m_args.size(); ++i) {
        const MessageArg &a = m_args.at(i);
        const MessageArg &b = other.m_args.at(i);
        if (a.isMessage() != b.isMessage())
            return false;
        // Nested messages are compared in depth, by key and arguments, not by pointer or rendered
        // text.
        if (a.isMessage() ? !(*a.message() == *b.message()) : a.text() != b.text())
            return false;
    }
    return true;
}

namespace messages {

QString keyName(msg::Key key)
{
    return key < msg::KeyCount ? QString::fromLatin1(kTable[key].name) : QString();
}

msg::Key keyOfName(QStringView name)
{
    // A linear search with exact letter case; KeyCount as the answer is what the other functions
    // here treat as out of range.
    for (quint16 k = 0; k < msg::KeyCount; ++k) {
        if (name == QLatin1StringView(kTable[k].name))
            return msg::Key(k);
    }
    return msg::KeyCount;
}

MessageKind kindOf(msg::Key key)
{
    // The range check keeps KeyCount, the key of an empty message, from indexing past the table.
    return key < msg::KeyCount ? kTable[key].kind : MessageKind::Failed;
}

QString builtInText(msg::Key key, MessageLanguage language)
{
    if (key >= msg::KeyCount)
        return {};
    return QString::fromUtf8(language == MessageLanguage::Russian ? kTable[key].russian
                                                                  : kTable[key].english);
}

QString render(const Message &message, const TextSource &source)
{
    if (message.isEmpty())
        return {};
    QString pattern = source.pattern(message.key());
    // Only a null string falls back; an empty but non-null pattern is used as it is and renders as
    // nothing.
    if (pattern.isNull())
        pattern = builtInText(message.key(), source.fallback());
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Just one digit is read: with "x" as the first argument, "%10" becomes "x0". A percent
        // sign at the end, or before anything but 1 to 9, is copied unchanged.
        if (c == u'%' && i + 1 < pattern.size() && pattern.at(i + 1) >= u'1' &&
            pattern.at(i + 1) <= u'9') {
            const int n = pattern.at(i + 1).digitValue() - 1;
            // A placeholder without a matching argument disappears from the output, since its
            // digit is skipped either way.
            if (n < message.args().size()) {
                const MessageArg &a = message.args().at(n);
                // The nested message uses the same source, so a pack's override applies to the
                // reason as well.
                out += a.isMessage() ? render(*a.message(), source) : a.text();
            }
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString render(const Message &message, MessageLanguage language)
{
    // The temporary source lives until the call returns, and the result is a QString of its own.
    return render(message, BuiltIn(language));
}

QString renderAll(const QList<Message> &list, const QString &separator, MessageLanguage language)
{
    QStringList lines;
    // An empty message still adds an empty line, so the parts correspond one to one with the list.
    for (const Message &m : list)
        lines << render(m, language);
    return lines.join(separator);
}

MessageLanguage languageFor(QLocale::Language systemLanguage)
{
    return systemLanguage == QLocale::Russian || systemLanguage == QLocale::Ukrainian
               ? MessageLanguage::Russian
               : MessageLanguage::English;
}

} // namespace messages
