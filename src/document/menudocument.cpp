#include "document/menudocument.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "base/textops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

QString MenuDocument::decodeMenuBytes(const QByteArray &bytes)
{
    // One leading mark goes: a real one (the decoder drops it), or else the
    // "?" that an 8-bit conversion left of it. One decoding both checks and
    // converts.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (utf8.hasError())
        decoded = textcodec::decodeCp1251(bytes);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        return text::joinCrLfKeeping(std::move(decoded));
    return text::joinCrLfKeeping(textcodec::withoutLeadingMark(std::move(decoded)));
}

Status MenuDocument::checkText(const QByteArray &bytes, const QString &path)
{
    // Neither UTF-8 nor Windows-1251 text holds a NUL byte; a file that does
    // is something else (UTF-16 text, a binary), and scanning it as Windows-1251
    // would only report a missing root folder.
    if (bytes.contains('\0'))
        return Status::failure(Message(msg::MenuNotText, QDir::toNativeSeparators(path)));
    return Status::success();
}

Status MenuDocument::loadFile(const QString &path, bool detect)
{
    const QString shown = QDir::toNativeSeparators(path);
    const cappedfile::CappedRead read = cappedfile::readFile(path, kMaxFileBytes);
    if (read.problem == cappedfile::Problem::TooLarge) {
        const qint64 size = QFileInfo(path).size();
        return Status::failure(size > kMaxFileBytes
                                   ? Message(msg::MenuFileTooLarge, shown, size / (1024 * 1024))
                                   : Message(msg::OpenFileTooLargeNoSize, shown));
    }
    if (!read)
        return Status::failure(read.message);
    if (Status text = checkText(read.bytes, path); !text)
        return text;
    loadBytes(read.bytes, path, detect);
    return Status::success();
}

namespace {

// Whether decoding gives back exactly these bytes' characters; a leading "?"
// would be taken for what an 8-bit conversion left of a byte-order mark.
bool isSavedForm(const QByteArray &bytes)
{
    return !bytes.startsWith('?') && textcodec::isCrLfUtf8(bytes);
}

} // namespace

void MenuDocument::loadBytes(const QByteArray &bytes, const QString &path, bool detect)
{
    if (!isSavedForm(bytes)) {
        loadText(decodeMenuBytes(bytes), path, detect);
        return;
    }
    m_utf8 = bytes;
    m_text.clear();
    m_textPending = true;
    m_path = path;
    m_modified = false;
    m_tagCount = -1;
    // The markers are ASCII: found in the bytes exactly where in the text.
    if (detect)
        m_dialect = detectDialect(bytes);
}

namespace {

// Decodes valid UTF-8 from its end in pieces, giving each piece's bytes back
// as soon as it is decoded, so that a large menu is never held twice.
QString decodeReleasing(QByteArray &utf8)
{
    constexpr qsizetype kPiece = 512 * 1024;
    struct Piece
    {
        qsizetype from;
        qsizetype units;
    };
    QList<Piece> pieces;
    qsizetype units = 0;
    for (qsizetype end = utf8.size(); end > 0;) {
        qsizetype from = std::max<qsizetype>(0, end - kPiece);
        while (from > 0 && (uchar(utf8[from]) & 0xC0) == 0x80)
            --from; // a piece starts with a character
        const qsizetype n = textcodec::utf16Length(QByteArrayView(utf8).sliced(from, end - from));
        pieces.append({from, n});
        units += n;
        end = from;
    }
    QString text(units, Qt::Uninitialized);
    QChar *out = text.data() + units;
    for (const Piece &piece : pieces) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out -= piece.units;
        decoder.appendToBuffer(out, QByteArrayView(utf8).sliced(piece.from));
        utf8.truncate(piece.from);
        utf8.squeeze();
    }
    return text;
}

} // namespace

const QString &MenuDocument::text() const
{
    if (m_textPending) {
        // Whoever reads the text works on it: holding the bytes as well
        // would double the document's memory for the rest of the run.
        if (m_utf8.isDetached())
            m_text = decodeReleasing(m_utf8);
        else
            m_text = QString::fromUtf8(m_utf8);
        m_textPending = false;
        m_utf8 = QByteArray();
    }
    return m_text;
}

void MenuDocument::loadText(const QString &text, const QString &path, bool detect)
{
    m_text = text;
    m_textPending = false;
    m_utf8.clear();
    m_path = path;
    m_modified = false;
    m_tagCount = -1;
    if (detect)
        m_dialect = detectDialect(m_text);
}

void MenuDocument::clear()
{
    m_text.clear();
    m_textPending = false;
    m_utf8.clear();
    m_path.clear();
    m_modified = false;
    m_tagCount = -1;
}

void MenuDocument::replace(int pos, int length, const QString &with)
{
    text();
    m_utf8.clear();
    m_text.replace(pos, length, with);
    m_modified = true;
    m_tagCount = -1;
}

void MenuDocument::setText(const QString &text)
{
    m_text = text;
    m_textPending = false;
    m_utf8.clear();
    m_modified = true;
    m_tagCount = -1;
}

void MenuDocument::setMatrixDialect(bool matrix)
{
    m_dialect = matrix ? MenuDialect::Matrix : MenuDialect::Appshell;
}

int MenuDocument::tagCount() const
{
    // "<" is ASCII: a text still held as its UTF-8 bytes is counted there,
    // without being decoded for it.
    if (m_tagCount < 0 && m_textPending)
        m_tagCount = int(std::count(m_utf8.cbegin(), m_utf8.cend(), '<'));
    else if (m_tagCount < 0)
        m_tagCount = int(text::countChar(text(), u'<'));
    return m_tagCount;
}
