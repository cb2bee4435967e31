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

DrawingArgs parseDrawingArgs(const QStringList &args, int defaultSize)
{
    DrawingArgs parsed;
    parsed.size = defaultSize;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size")) {
            bool ok = false;
            parsed.size = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || parsed.size < 1 || parsed.size > 4096) {
                parsed.problem = QStringLiteral("--size takes a number of pixels from 1 to 4096");
                return parsed;
            }
        } else if (args[i].startsWith(QLatin1String("--"))) {
            parsed.problem = QStringLiteral("unknown option ") + args[i];
            return parsed;
        } else {
            parsed.paths << args[i];
        }
    }
    return parsed;
}

} // namespace cli
