/*
 * Reads zip entries through libzip under limits. readEntry refuses in stages: by the declared
 * sizes before anything is inflated, by the cap while inflating, and by the real length at the
 * end. A failure clears the bytes and names the problem.
 */
#include "document/zipsupport.h"

#include "base/cappedfile.h"

namespace zipsupport {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

EntryRead readEntry(zip_t *archive, zip_uint64_t index, const EntryLimits &limits)
{
    EntryRead out;
    auto fail = [&](EntryProblem problem, const QString &reason = {}) {
        out.bytes.clear();
        out.problem = problem;
        out.reason = reason;
        return out;
    };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0)
        return fail(EntryProblem::Unreadable, QString::fromUtf8(zip_strerror(archive)));
    // libzip flags the fields it filled in; without its flag a size must not be used.
    const bool haveSize = st.valid & ZIP_STAT_SIZE;
    const bool haveComp = st.valid & ZIP_STAT_COMP_SIZE;
    if (haveSize)
        out.declaredSize = qint64(st.size);
    if (haveSize && st.size > zip_uint64_t(limits.maxBytes))
        return fail(EntryProblem::DeclaredTooBig);
    // Zero packed bytes for a non-empty entry are refused before the division. 1,000,000 bytes
    // packed into 4,000 give 250, above the default limit of 200.
    if (limits.maxRatio > 0 && haveSize && haveComp && st.size > 0 &&
        (st.comp_size == 0 || double(st.size) / double(st.comp_size) > limits.maxRatio))
        return fail(EntryProblem::TooCompressed);

    OpenEntry file(zip_fopen_index(archive, index, 0));
    if (!file)
        return fail(EntryProblem::Unreadable, QString::fromUtf8(zip_strerror(archive)));
    cappedfile::CappedRead read = cappedfile::readStream(
        [&](char *buffer, qint64 size) {
            return qint64(zip_fread(file.get(), buffer, zip_uint64_t(size)));
        },
        limits.maxBytes, [&] { return QString::fromUtf8(zip_file_strerror(file.get())); },
        haveSize ? qint64(st.size) : 0);
    if (read.problem == cappedfile::Problem::TooLarge)
        return fail(EntryProblem::InflatesTooBig);
    if (!read)
        return fail(EntryProblem::Unreadable, read.text());
    // release() keeps the owner from closing the entry a second time; closing by hand yields the
    // error code that EntryCloser would drop.
    const int closed = zip_fclose(file.release());
    if (closed != 0)
        return fail(EntryProblem::Unreadable, zipErrorText(closed));
    if (haveSize && read.bytes.size() != qint64(st.size))
        return fail(EntryProblem::WrongSize);
    out.bytes = std::move(read.bytes);
    return out;
}

} // namespace zipsupport
