// Console output of quillon-cli: UTF-8 on stdout and stderr, and the
// messages of the core and of the command line in the language the run
// chose (English, Russian under a Russian or Ukrainian locale, or a pack).
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class LanguagePack;

namespace cli {
void out(const QString &text);
void err(const QString &text); // appends a line break when missing

// Where out() and err() go instead of stdout and stderr while set (tests
// run commands inside their own process through it); returns the previous.
using OutputSink = std::function<void(const QByteArray &bytes, bool error)>;
OutputSink setOutputSink(OutputSink sink);

// The language messages are printed in while one run lasts: the built-in
// one, or a pack's (which falls back to English). run() sets it.
class MessageVoice
{
public:
    explicit MessageVoice(MessageLanguage language);
    ~MessageVoice();
    // The pack at path over the built-in texts.
    [[nodiscard]] Status usePack(const QString &path);
    QString text(const Message &message) const;

private:
    MessageLanguage m_language;
    std::unique_ptr<LanguagePack> m_pack;
    MessageVoice *m_previous;
};

// A message in the run's language, on one line.
QString text(const Message &message);
inline QString text(const Status &status)
{
    return text(status.message());
}

// The exit code of a failure of this kind: 2 for a refused value or a wrong
// argument, 1 for the rest (unreadable, damaged, failed, write, network).
int exitCodeOf(MessageKind kind);

// "quillon-cli: SUBJECT: reason" on standard error (SUBJECT the file the
// reason is about, else the command); a notice prints the same way.
void say(const QString &subject, const Message &reason);
// Says a failure and returns its exit code. A failure without a key yet
// (a plain text) takes unkeyedCode, the code its command chose for it.
int fail(const QString &subject, const Message &reason, int unkeyedCode = 1);
inline int fail(const QString &subject, const Status &status, int unkeyedCode = 1)
{
    return fail(subject, status.message(), unkeyedCode);
}

// Messages of the core are written for message boxes; a terminal gets them
// on one line.
QString oneLine(QString text);
} // namespace cli
