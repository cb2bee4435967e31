// Text conversion at the file border. In memory every text is a QString;
// on disk menu XML and DTD files are UTF-8, the program's own lists are
// UTF-8 (older ones Windows-1251).
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QSaveFile;

namespace textcodec {

bool isValidUtf8(const QByteArray &bytes);
// Drops one leading byte-order mark: U+FEFF, or the "?" that converting the
// mark to an 8-bit code page leaves (texts saved through such a conversion
// start with it).
QString withoutLeadingMark(QString text);
// UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark dropped),
// else Windows-1251.
QString decodeUtf8OrCp1251(const QByteArray &bytes);
// Valid UTF-8 without a byte-order mark whose every line, the last one too,
// ends with CR LF: such bytes are their decoded text's written form.
bool isCrLfUtf8(QByteArrayView bytes);
// The number of UTF-16 units that valid UTF-8 decodes to.
qsizetype utf16Length(QByteArrayView validUtf8);
// Windows-1251 by a table of our own: every byte decodes (and encodes back)
// alike on every Qt build; a character outside the code page encodes as "?".
char16_t cp1251ToUnicode(unsigned char byte);
QString decodeCp1251(const QByteArray &bytes);
QByteArray encodeCp1251(const QString &text);

// Splits a text into lines (CR LF, CR and LF all end a line); a final line
// break does not make an empty line of its own.
QStringList splitLines(const QString &text);

// Reads one of the program's own 8-bit text files as a list of lines
// (CR LF, CR and LF all end a line; no trailing empty line).
// Name lists, histories and MIF lists are small; a bigger file is refused.
constexpr qint64 kMaxTextFileBytes = 16LL * 1024 * 1024;
Result<QStringList> readTextLines(const QString &path);
// Writes lines as UTF-8 without byte-order mark, CR LF after every line,
// atomically.
Status writeTextLines(const QString &path, const QStringList &lines);
// The one atomic writer. Every file the program writes goes through a
// QSaveFile and ends here: the buffer is flushed and checked before
// commit(), which alone does not notice a buffered write that failed short
// (QTBUG-75077: a full disk would replace the old file with a cut one).
// A writer that streams checks each write's count itself (a large write
// comes back short without an error). On a failure the old file stays and
// the error is the reason alone.
Status commitFlushed(QSaveFile &file);
// Whether a write waits until the file is on the disk. A user's file is
// synced (QSaveFile's commit); the many files of a generated folder (an
// unpacked MIF, a work folder) are not, which would cost a disk flush each:
// they are still written whole or not at all (a temporary file renamed over
// the name), only a power cut may lose them.
enum class Durability { Synced, Unsynced };
// All of bytes over path; the error is the reason alone, for callers that
// word their own message.
Status writeBytesAtomically(const QString &path, const QByteArray &bytes,
                            Durability durability = Durability::Synced);
// A copy of the file from (a regular file of at most cap bytes) over to,
// written as writeBytesAtomically writes: a failure leaves to as it was.
Status copyFileAtomically(const QString &from, const QString &to, qint64 cap,
                          Durability durability = Durability::Synced);
// The same, the error naming the file ("Cannot write "PATH": reason").
Status writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace textcodec
