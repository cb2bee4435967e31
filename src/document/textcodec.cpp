/*
 * Turns file bytes into strings and lines, and lines back into bytes on disk. Reading runs through
 * a size-capped read, then a choice of encoding for the whole text, then a split into lines.
 * Writing joins lines with CRLF as UTF-8 and hands them to one atomic write, so a windows-1251
 * list that is read and written back here ends up as UTF-8.
 */
#include "document/textcodec.h"

#include "document/cappedfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace textcodec {

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString is what runs the conversion, so hasError() must come after
    // it. With the Stateless flag, a sequence cut off at the end counts as an error too.
    const QString out = dec(bytes);
    Q_UNUSED(out);
    return !dec.hasError();
}

QString decodeCp1251(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1251");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec(bytes);
}

QByteArray encodeCp1251(const QString &text)
{
    QStringEncoder enc("windows-1251");
    if (!enc.isValid())
        return text.toLatin1();
    return enc(text);
}

bool cp1251Available()
{
    return QStringDecoder("windows-1251").isValid() && QStringEncoder("windows-1251").isValid();
}

QString decodeUtf8OrCp1251(const QByteArray &bytes)
{
    // UTF-8 has to be tried first: windows-1251 text with Cyrillic letters rarely passes as UTF-8,
    // while UTF-8 bytes would decode as windows-1251 into garbage without any error.
    if (isValidUtf8(bytes)) {
        QString s = QString::fromUtf8(bytes);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return decodeCp1251(bytes);
}

Result<QStringList> readTextLines(const QString &path)
{
    const cappedfile::CappedRead read = cappedfile::readFile(path, kMaxTextFileBytes);
    if (!read)
        return Result<QStringList>::failure(read.message);
    return splitLines(decodeUtf8OrCp1251(read.bytes));
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // CRLF is one break: "a\r\nb" gives "a" and "b", while "a\n\nb" keeps the empty line
            // between them.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // A break at the very end adds no empty line: "a\n" gives one line, and an empty text gives
    // none.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

Status writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, f.errorString()));
    // commit() does not notice a buffered write that failed short (full
    // disk), so flush and check first.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        // Read before cancelWriting(), which puts its own error text in place of the real reason.
        const QString err = f.errorString();
        f.cancelWriting();
        return Status::failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, err));
    }
    if (!f.commit())
        return Status::failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, f.errorString()));
    return Status::success();
}

Status writeTextLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return writeFileAtomically(path, bytes);
}

} // namespace textcodec
