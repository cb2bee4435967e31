/*
 * Sends text to the console or to a replacement sink, and turns messages into single lines and
 * exit codes. Texts pass through write(), which picks the sink if one is set and the standard
 * streams otherwise. The current sink and the current MessageVoice are process-wide state without
 * a lock. fail() builds on say(), which builds on text() and err().
 */
#include "cli/output.h"

#include "options/languagepack.h"

#include <cstdio>
#include <utility>

namespace cli {

namespace {
OutputSink &sink()
{
    static OutputSink current;
    return current;
}

// Returns the pointer by reference so that the constructor and destructor can swap it. Null means
// no voice exists, and text() then uses English.
MessageVoice *&voice()
{
    static MessageVoice *current = nullptr;
    return current;
}

void write(const QByteArray &b, bool error)
{
    if (sink()) {
        sink()(b, error);
        return;
    }
    FILE *stream = error ? stderr : stdout;
    fwrite(b.constData(), 1, size_t(b.size()), stream);
    // Flushed each time, so that lines on the two streams appear in the order they were written.
    fflush(stream);
}
} // namespace

void out(const QString &text)
{
    write(text.toUtf8(), false);
}

void err(const QString &text)
{
    QByteArray b = text.toUtf8();
    if (!b.endsWith('\n'))
        b += '\n';
    write(b, true);
}

OutputSink setOutputSink(OutputSink next)
{
    return std::exchange(sink(), std::move(next));
}

MessageVoice::MessageVoice(MessageLanguage language)
    : m_language(language)
    , m_previous(std::exchange(voice(), this))
{
}

// Puts back the voice found at construction, so nested voices have to end in reverse order.
MessageVoice::~MessageVoice()
{
    voice() = m_previous;
}

Status MessageVoice::usePack(const QString &path)
{
    auto pack = std::make_unique<LanguagePack>();
    // The built-in texts first: a pack's missing texts keep theirs.
    pack->loadBuiltIn();
    if (Status loaded = pack->loadPackFile(path); !loaded)
        return loaded;
    // Replaced only after a successful load, so a failed one leaves the earlier texts in use.
    m_pack = std::move(pack);
    return Status::success();
}

QString MessageVoice::text(const Message &message) const
{
    return m_pack ? m_pack->text(message) : messages::render(message, m_language);
}

QString text(const Message &message)
{
    return oneLine(voice() ? voice()->text(message)
                           : messages::render(message, MessageLanguage::English));
}

int exitCodeOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Notice:
        return 0;
    case MessageKind::Refused:
        return 2;
    case MessageKind::Failed:
    case MessageKind::Unreadable:
    case MessageKind::Damaged:
    case MessageKind::WriteFailed:
    case MessageKind::Network:
    case MessageKind::Cancelled:
        break;
    }
    return 1;
}

void say(const QString &subject, const Message &reason)
{
    err(subject.isEmpty() ? QStringLiteral("quillon-cli: ") + text(reason)
                          : QStringLiteral("quillon-cli: %1: %2").arg(subject, text(reason)));
}

int fail(const QString &subject, const Message &reason, int unkeyedCode)
{
    say(subject, reason);
    if (reason.key() == msg::Text)
        return unkeyedCode;
    const int code = exitCodeOf(reason.kind());
    // A notice maps to 0, but a command that failed must not report success, so it becomes 1.
    return code == 0 ? 1 : code;
}

QString oneLine(QString text)
{
    // Pairs go before single characters, so "a\r\nb" becomes "a b" with one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1String("\n\r"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text.trimmed();
}

} // namespace cli
