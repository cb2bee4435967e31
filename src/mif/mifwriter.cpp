/*
 * Packs an ordered list of files into a MIF, and reads or writes the text lines that describe such
 * a list. addFile and addList append to m_sources, whose order becomes the order of the offset
 * table and of the records. write leaves that list as it is and goes over the files twice: first
 * to measure them, because the table ahead of the payloads needs their sizes, then to copy them.
 * The second pass checks that each file still has its measured size, and a failure there gives up
 * the temporary file.
 */
#include "mif/mifwriter.h"

#include "base/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <limits>

namespace {

constexpr qint64 kCopyPiece = 4 * 1024 * 1024;

// Appends value as four bytes, lowest first, whatever the host's byte order: 0x12345678 becomes 78
// 56 34 12.
void putWord(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

// Tabs, carriage returns and the other control characters count as blank too, so they end a switch
// and are cut from a path's ends.
bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

void MifWriter::addFile(const QString &path, const mif::IconDepth &depth)
{
    m_sources.append({path, depth});
}

Status MifWriter::addList(const QString &listPath)
{
    auto lines = textcodec::readTextLines(listPath);
    if (!lines)
        return lines.status();
    const QDir base = QFileInfo(listPath).absoluteDir();
    // Icons gather here and join m_sources after the last line has parsed, so a bad line leaves
    // the writer's list as it was.
    QList<MifSource> found;
    int lineNo = 0;
    for (const QString &raw : lines.value()) {
        ++lineNo;
        QString line = raw;
        qsizetype i = 0;
        MifSource source;
        source.depth.colour = mif::DisplayNone;
        for (;;) {
            while (i < line.size() && isBlank(line[i]))
                ++i;
            if (i >= line.size() || (line[i] != QLatin1Char('/') && line[i] != QLatin1Char('-')))
                break;
            qsizetype j = i;
            while (j < line.size() && !isBlank(line[j]))
                ++j;
            const QString token = line.mid(i, j - i);
            i = j;
            if (token.mid(1).compare(QLatin1String("a"), Qt::CaseInsensitive) == 0) {
                source.depth.animated = true;
                continue;
            }
            auto depth = mif::parseDepthSwitch(token);
            if (!depth)
                return Status::failure(
                    Message(msg::MifListLine, listPath, lineNo, depth.message()));
            // parseDepthSwitch yields a whole new depth that replaces the old one, so an "/A" read
            // earlier on the line is carried over; the two switches may come in either order.
            depth.value().animated = source.depth.animated;
            source.depth = depth.value();
        }
        // The rest of the line is the path: blanks inside it stay, those at its ends go.
        QString path = line.mid(i);
        while (!path.isEmpty() && isBlank(path.back()))
            path.chop(1);
        if (path.isEmpty()) {
            // Text ahead of i means switches were read: "/c32" alone is an error, while an empty
            // or blank line is skipped.
            if (i > 0 && line.mid(0, i).trimmed().size() > 0)
                return Status::failure(
                    Message(msg::MifListLine, listPath, lineNo, Message(msg::MifDepthWithoutFile)));
            continue;
        }
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        source.path = QFileInfo(path).isAbsolute() ? path : base.filePath(path);
        found.append(source);
    }
    m_sources.append(found);
    return Status::success();
}

mif::IconType MifWriter::iconType(const QString &fileName, QByteArrayView head)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return mif::IconType::Bitmap;
    // A fourth byte must be present: a payload of just the three letters is typed as SVG.
    if (head.size() >= 4 && head.startsWith("nvg"))
        return mif::IconType::Nvg;
    return mif::IconType::Svg;
}

QString MifWriter::listLine(const QString &depth, const QString &path)
{
    // "c32" with "a.svg" gives " /c32 a.svg", "0" gives " a.svg"; addList skips the leading blank
    // when it reads the line back.
    const QString prefix = depth == QLatin1String("0")
                               ? QStringLiteral(" ")
                               : QStringLiteral(" /") + depth + QLatin1Char(' ');
    return prefix + path + QStringLiteral("\r\n");
}

Status MifWriter::write(const QString &targetPath) const
{
    // A MIF without a table entry is no icon pack: readers call it damaged.
    if (m_sources.isEmpty())
        return Status::failure(Message(msg::MifNoIconsToPack));
    // Sizes first: the offset table precedes every payload.
    QList<qint64> sizes;
    sizes.reserve(m_sources.size());
    // Two entries per icon, each an offset and a length of four bytes.
    const qint64 tableSize = 16 * qint64(m_sources.size());
    qint64 total = mif::kFileHeaderSize + tableSize;
    for (const MifSource &s : m_sources) {
        const QFileInfo info(s.path);
        if (!info.exists() || !info.isFile())
            return Status::failure(
                Message(msg::MifIconFileNotFound, QDir::toNativeSeparators(s.path)));
        sizes.append(info.size());
        total += mif::kRecordHeaderSize + info.size();
    }
    // Offsets and lengths are signed 32-bit numbers on the phone.
    if (total > std::numeric_limits<qint32>::max())
        return Status::failure(Message(msg::MifTooLarge));

    const QString folder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(folder))
        return Status::failure(
            Message(msg::MifCannotCreateFolder, QDir::toNativeSeparators(folder)));
    QSaveFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly))
        return Status::failure(
            Message(msg::CannotWriteFile, QDir::toNativeSeparators(targetPath), out.errorString()));
    // The message is built before this runs, so it holds the error text from before the cancel.
    const auto abort = [&](const Message &message) {
        out.cancelWriting();
        return Status::failure(message);
    };

    QByteArray head;
    head.reserve(mif::kFileHeaderSize + tableSize);
    putWord(head, mif::kFileUid);
    putWord(head, mif::kFileVersion);
    putWord(head, mif::kFileHeaderSize);
    putWord(head, quint32(2 * m_sources.size()));
    qint64 offset = mif::kFileHeaderSize + tableSize;
    for (qint64 size : sizes) {
        // Icon and mask entries point at the same record. For files of 100 and 50 bytes the first
        // record starts at kFileHeaderSize + 32 with length 132, the second 132 bytes later with
        // length 82. The casts lose nothing because total was checked above.
        const quint32 length = quint32(mif::kRecordHeaderSize + size);
        for (int mask = 0; mask < 2; ++mask) {
            putWord(head, quint32(offset));
            putWord(head, length);
        }
        offset += length;
    }
    if (out.write(head) != head.size())
        return abort(
            Message(msg::CannotWriteFile, QDir::toNativeSeparators(targetPath), out.errorString()));

    QByteArray piece;
    for (qsizetype k = 0; k < m_sources.size(); ++k) {
        const MifSource &s = m_sources[k];
        const qint64 size = sizes[k];
        QFile in(s.path);
        if (!in.open(QIODevice::ReadOnly))
            return abort(
                Message(msg::CannotReadFile, QDir::toNativeSeparators(s.path), in.errorString()));
        // The first piece is read ahead of the record header, since iconType needs the payload's
        // start. An empty file gives an empty piece and skips the copy loop.
        piece.resize(std::min(size, kCopyPiece));
        if (in.read(piece.data(), piece.size()) != piece.size())
            return abort(Message(msg::MifSourceNotWhole, QDir::toNativeSeparators(s.path)));

        QByteArray record;
        putWord(record, mif::kRecordUid);
        putWord(record, mif::kRecordVersion);
        putWord(record, mif::kRecordHeaderSize);
        // The payload alone, whereas the length in the offset table includes the record header.
        putWord(record, quint32(size));
        putWord(record, quint32(iconType(s.path, piece)));
        putWord(record, s.depth.colour);
        putWord(record, s.depth.animated ? 1 : 0);
        putWord(record, s.depth.mask);
        if (out.write(record) != record.size())
            return abort(Message(msg::CannotWriteFile, QDir::toNativeSeparators(targetPath),
                                 out.errorString()));
        qint64 done = 0;
        while (done < size) {
            // The first piece is already in memory; a 10 MiB file goes out as 4, 4 and 2 MiB.
            if (done > 0) {
                piece.resize(std::min(size - done, kCopyPiece));
                if (in.read(piece.data(), piece.size()) != piece.size())
                    return abort(Message(msg::MifSourceNotWhole, QDir::toNativeSeparators(s.path)));
            }
            if (out.write(piece) != piece.size())
                return abort(Message(msg::CannotWriteFile, QDir::toNativeSeparators(targetPath),
                                     out.errorString()));
            done += piece.size();
        }
        // A file that grew since it was measured would break the offsets.
        if (!in.atEnd())
            return abort(Message(msg::MifChangedWhilePacked, QDir::toNativeSeparators(s.path)));
    }
    // Up to this point an existing target still has its old content.
    if (Status committed = textcodec::commitFlushed(out); !committed)
        return Status::failure(Message(msg::CannotWriteFile, QDir::toNativeSeparators(targetPath),
                                       committed.message()));
    return Status::success();
}
