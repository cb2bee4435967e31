// What everything that reads or writes zip archives shares: owners that
// close an archive and an entry on every path, and the one reader of an
// entry, capped and streamed, that every zip read goes through.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <zip.h>

namespace zipsupport {

// libzip's text for an error code.
QString zipErrorText(int code);

// An archive opened for reading: discarded (nothing written back) when the
// owner goes.
struct ArchiveDiscarder
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ReadArchive = std::unique_ptr<zip_t, ArchiveDiscarder>;

struct EntryCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using OpenEntry = std::unique_ptr<zip_file_t, EntryCloser>;

struct EntryLimits
{
    qint64 maxBytes = 0; // declared or inflated, whichever shows it first
    // Real XML and DTD text packs far below this; bombs far above it. 0: no
    // ratio limit (pictures: a BMP of one colour packs tighter than any
    // text, and the cap bounds what a bomb could make).
    double maxRatio = 200.0;
};

enum class EntryProblem {
    None,
    Unreadable,     // no such entry, a damaged archive, a failed CRC check
    DeclaredTooBig, // the declared size passes the cap: nothing inflated
    InflatesTooBig, // the declared size lied: inflating passed the cap
    TooCompressed,  // declared sizes above the ratio limit (a zip bomb)
    WrongSize,      // more or fewer bytes than declared (trailing bytes, a cut entry)
};

struct EntryRead
{
    QByteArray bytes;
    EntryProblem problem = EntryProblem::None;
    qint64 declaredSize = -1; // -1 when the archive does not say
    QString reason;           // libzip's words for Unreadable

    bool ok() const { return problem == EntryProblem::None; }
    explicit operator bool() const { return ok(); }
};

// The bytes of entry index, inflated in pieces and never past the cap; an
// entry that declares too much, packs too tightly or inflates to another
// size than it declares is refused.
EntryRead readEntry(zip_t *archive, zip_uint64_t index, const EntryLimits &limits);

} // namespace zipsupport
