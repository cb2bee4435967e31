#include "cli/output.h"

#include <cstdio>

namespace cli {

void out(const QString &text)
{
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}

void err(const QString &text)
{
    QByteArray b = text.toUtf8();
    if (!b.endsWith('\n'))
        b += '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
    fflush(stderr);
}

} // namespace cli
