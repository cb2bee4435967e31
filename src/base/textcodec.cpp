#include "base/textcodec.h"

#include "base/cappedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace textcodec {

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString out = dec(bytes);
    Q_UNUSED(out);
    return !dec.hasError();
}

QString withoutLeadingMark(QString text)
{
    if (text.startsWith(QChar(0xFEFF)) || text.startsWith(u'?'))
        text.remove(0, 1);
    return text;
}

namespace {

// Windows-1251, 0x80 to 0xFF, as the code page's published mapping gives it
// (0x00 to 0x7F are ASCII). 0x98 has no character there; it maps to U+0098
// so that every byte decodes and encodes back unchanged. Our own table,
// because Qt converts this code page only when it was built with ICU and
// otherwise falls back to Latin-1 without a word.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88-8F
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98-9F
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0-A7
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8-AF
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0-B7
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8-BF
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0-C7
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8-CF
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0-D7
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8-DF
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0-E7
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8-EF
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0-F7
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8-FF
};

} // namespace

char16_t cp1251ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kCp1251High[byte - 0x80];
}

QString decodeCp1251(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(cp1251ToUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

QByteArray encodeCp1251(const QString &text)
{
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> r;
        for (int b = 0x80; b < 0x100; ++b)
            r.insert(kCp1251High[b - 0x80], char(b));
        return r;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out.append(char(u));
        else
            out.append(reverse.value(u, '?'));
    }
    return out;
}

QString decodeUtf8OrCp1251(const QByteArray &bytes)
{
    // One decoding both checks and converts; the decoder drops a leading mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(bytes);
    return utf8.hasError() ? decodeCp1251(bytes) : s;
}

namespace {

// The sum of the eight byte lanes of x (each at most 255).
qsizetype laneSum(quint64 x)
{
    x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL);
    return qsizetype((x * 0x0001000100010001ULL) >> 48);
}

struct LineEndCounts
{
    qsizetype cr = 0;
    qsizetype lf = 0;
    qsizetype lfAfterCr = 0;
};

// CRs, LFs and LFs right after a CR in one pass, eight bytes at a time: a
// lane's high bit is set exactly when its byte is zero after the XOR, and the
// flags are summed per lane for at most 255 words before the lanes are added
// up. The word one byte back gives each LF its predecessor.
LineEndCounts countLineEnds(const char *data, qsizetype size)
{
    constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr quint64 kLanes = 0x0101010101010101ULL;
    const auto equalLanes = [](quint64 w, char c) {
        const quint64 x = w ^ (kLanes * uchar(c));
        return (~(((x & kLow7) + kLow7) | x) >> 7) & kLanes;
    };
    LineEndCounts counts;
    if (size <= 0)
        return counts;
    counts.cr = data[0] == '\r';
    counts.lf = data[0] == '\n';
    qsizetype i = 1;
#ifdef __SSE2__
    // Sixteen bytes at a time: equal bytes compare to -1, which the byte
    // lanes subtract for at most 255 rounds before they are summed.
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= size) {
        __m128i cr = zero;
        __m128i lf = zero;
        __m128i pairs = zero;
        for (int n = 0; n < 255 && i + 16 <= size; ++n, i += 16) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i - 1));
            const __m128i lineFeeds = _mm_cmpeq_epi8(w, lfs);
            cr = _mm_sub_epi8(cr, _mm_cmpeq_epi8(w, crs));
            lf = _mm_sub_epi8(lf, lineFeeds);
            pairs = _mm_sub_epi8(pairs, _mm_and_si128(lineFeeds, _mm_cmpeq_epi8(before, crs)));
        }
        const auto sum = [&zero](__m128i lanes) {
            const __m128i halves = _mm_sad_epu8(lanes, zero);
            return qsizetype(_mm_cvtsi128_si32(halves)) +
                   qsizetype(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
        };
        counts.cr += sum(cr);
        counts.lf += sum(lf);
        counts.lfAfterCr += sum(pairs);
    }
#endif
    while (i + 8 <= size) {
        quint64 cr = 0;
        quint64 lf = 0;
        quint64 pairs = 0;
        for (int n = 0; n < 255 && i + 8 <= size; ++n, i += 8) {
            quint64 w;
            quint64 before;
            std::memcpy(&w, data + i, 8);
            std::memcpy(&before, data + i - 1, 8);
            const quint64 lineFeeds = equalLanes(w, '\n');
            cr += equalLanes(w, '\r');
            lf += lineFeeds;
            pairs += lineFeeds & equalLanes(before, '\r');
        }
        counts.cr += laneSum(cr);
        counts.lf += laneSum(lf);
        counts.lfAfterCr += laneSum(pairs);
    }
    for (; i < size; ++i) {
        counts.cr += data[i] == '\r';
        counts.lf += data[i] == '\n';
        counts.lfAfterCr += data[i] == '\n' && data[i - 1] == '\r';
    }
    return counts;
}

} // namespace

// One unit per byte that starts a character, two for a four-byte
// character. Eight bytes at a time, the flags of each byte
// summed in its own lane (at most 255 words before the lanes are added up).
qsizetype utf16Length(QByteArrayView validUtf8)
{
    const char *data = validUtf8.data();
    const qsizetype size = validUtf8.size();
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    qsizetype units = size;
    qsizetype i = 0;
    while (i + 8 <= size) {
        quint64 continuations = 0;
        quint64 fourByteLeads = 0;
        for (int n = 0; n < 255 && i + 8 <= size; ++n, i += 8) {
            quint64 w;
            std::memcpy(&w, data + i, 8);
            continuations += (w & ~(w << 1) & kHigh) >> 7;                      // 10xxxxxx
            fourByteLeads += (w & (w << 1) & (w << 2) & (w << 3) & kHigh) >> 7; // 1111xxxx
        }
        units -= laneSum(continuations);
        units += laneSum(fourByteLeads);
    }
    for (; i < size; ++i) {
        const uchar c = uchar(data[i]);
        units -= (c & 0xC0) == 0x80;
        units += c >= 0xF0;
    }
    return units;
}

bool isCrLfUtf8(QByteArrayView bytes)
{
    // Every LF follows a CR and there are as many CRs as LFs, so no CR stands
    // alone. The line ends are ASCII: what holds for the bytes holds for the
    // text.
    if (!bytes.endsWith("\r\n") || bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    const LineEndCounts counts = countLineEnds(bytes.data(), bytes.size());
    return counts.lf == counts.lfAfterCr && counts.cr == counts.lf && bytes.isValidUtf8();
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
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

Status commitFlushed(QSaveFile &file)
{
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting(); // the old file stays
        return Status::failure(Message(msg::WriteReason, reason));
    }
    if (!file.commit())
        return Status::failure(Message(msg::WriteReason, file.errorString()));
    return Status::success();
}

namespace {

Status writeBytesRenamed(const QString &path, const QByteArray &bytes)
{
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    if (!f.open())
        return Status::failure(Message(msg::WriteReason, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        const QString reason = f.errorString();
        return Status::failure(Message(msg::WriteReason, reason)); // the temporary goes
    }
    f.close();
    // rename(2) replaces the target in one step; QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(f.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return Status::failure(
            Message(msg::WriteReason, QString::fromLocal8Bit(std::strerror(errno))));
    f.setAutoRemove(false);
    return Status::success();
}

} // namespace

Status writeBytesAtomically(const QString &path, const QByteArray &bytes, Durability durability)
{
    if (durability == Durability::Unsynced)
        return writeBytesRenamed(path, bytes);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Status::failure(Message(msg::WriteReason, f.errorString()));
    if (f.write(bytes) != bytes.size()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        return Status::failure(Message(msg::WriteReason, reason));
    }
    return commitFlushed(f);
}

Status copyFileAtomically(const QString &from, const QString &to, qint64 cap, Durability durability)
{
    const cappedfile::CappedRead read = cappedfile::readFile(from, cap);
    if (!read)
        return Status::failure(read.message);
    if (Status written = writeBytesAtomically(to, read.bytes, durability); !written)
        return Status::failure(
            Message(msg::CannotWriteFile, QDir::toNativeSeparators(to), written.message()));
    return Status::success();
}

Status writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (Status written = writeBytesAtomically(path, bytes); !written)
        return Status::failure(
            Message(msg::CannotWriteFile, QDir::toNativeSeparators(path), written.message()));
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
