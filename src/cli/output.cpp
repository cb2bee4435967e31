/*
 * Turns text into UTF-8 and hands it through write() to the one process-wide sink, or to stdout
 * and stderr while that sink is empty.
 */
#include "cli/output.h"

#include <cstdio>
#include <utility>

namespace cli {

namespace {
OutputSink &sink()
{
    static OutputSink current;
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
    // Flushed each time, so stdout and stderr lines appear in the order they were written.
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

} // namespace cli
