// The one way outside files are read: only regular files (a device or a FIFO
// would read without end or block), and never more than a cap, counted while
// reading rather than trusted from the size a file declares.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace cappedfile {

enum class Problem { None, CannotOpen, NotARegularFile, TooLarge, ReadFailed };

struct CappedRead
{
    QByteArray bytes;
    Problem problem = Problem::None;
    Message message; // for the user; empty when the read succeeded

    bool ok() const { return problem == Problem::None; }
    QString text() const { return messages::render(message, MessageLanguage::English); }
    explicit operator bool() const { return ok(); }
};

// The whole of a regular file of at most cap bytes. A FIFO is opened without
// blocking and refused; so is anything else that is not a regular file.
CappedRead readFile(const QString &path, qint64 cap);

// Reads chunks until readChunk returns 0 (the end) or less than 0 (an error,
// described by errorText), refusing the stream once it passes cap bytes. For
// streams that are not files, such as zip entries as they are inflated.
// expectedSize (a file's size, say) lets the buffer be made once at that size
// and filled in one piece; the cap holds whatever the stream really gives.
CappedRead readStream(const std::function<qint64(char *buffer, qint64 size)> &readChunk, qint64 cap,
                      const std::function<QString()> &errorText = {}, qint64 expectedSize = 0);

// The same as a Result, for readers that only pass the message on.
Result<QByteArray> readFileResult(const QString &path, qint64 cap);

} // namespace cappedfile
