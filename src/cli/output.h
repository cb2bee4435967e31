// Console output helpers: UTF-8 on stdout and stderr.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace cli {
void out(const QString &text);
void err(const QString &text); // appends a line break when missing

// Where out() and err() go instead of stdout and stderr while set (tests
// run commands inside their own process through it); returns the previous.
using OutputSink = std::function<void(const QByteArray &bytes, bool error)>;
OutputSink setOutputSink(OutputSink sink);

// The arguments of a drawing command: "--size N" (pixels, 1 to 4096) and
// the file names; problem names a wrong or unknown option (empty when none).
struct DrawingArgs
{
    int size = 0;
    QStringList paths;
    QString problem;
};
DrawingArgs parseDrawingArgs(const QStringList &args, int defaultSize);
} // namespace cli
