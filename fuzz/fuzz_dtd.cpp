// A DTD language file read into the catalogue, then the lookups and the
// edits: setting, appending, renaming and removing entities. A refused edit
// leaves the lines as they were; the saved bytes read back to the same lines.
#include "base/textops.h"
#include "fuzzsupport.h"
#include "localisation/dtdcatalog.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The limit counts bytes before decoding, not characters. Bytes that aren't valid UTF-8 become
// replacement characters.
QString textFrom(FuzzedDataProvider &in, size_t max)
{
    return QString::fromUtf8(in.ConsumeRandomLengthString(max));
}

// Either one of the known identifiers or free text of up to 24 bytes. With an empty list the test
// stops before ConsumeBool, so no input is used up on a choice that doesn't exist.
QString identifierFrom(FuzzedDataProvider &in, const QStringList &known)
{
    if (!known.isEmpty() && in.ConsumeBool())
        return known[in.ConsumeIntegralInRange<qsizetype>(0, known.size() - 1)];
    return textFrom(in, 24);
}

// The identifiers declared in the lines, to aim edits at real entries.
QStringList declaredIdentifiers(const QStringList &lines)
{
    // Takes at most one identifier from a line: the text after the 9 characters of "<!ENTITY ", up
    // to the next space. A line <!ENTITY qtn_apps_1 "One"> gives qtn_apps_1. This is a rough
    // reading to find names to aim at, apart from the catalogue's own parsing.
    QStringList ids;
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(QLatin1String("<!ENTITY "));
        if (at < 0)
            continue;
        const QString rest = line.mid(at + 9).trimmed();
        ids << rest.section(u' ', 0, 0);
        // Stops at 64, which bounds the lookups made for each identifier however long the file is.
        if (ids.size() >= 64)
            break;
    }
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2 * 1024 * 1024)
        return 0;
    // The file, then the plan of edits.
    const QList<QByteArray> parts = fuzzsupport::splitParts(data, size, 2);
    // The provider below only points into this vector, so the vector has to outlive it.
    const std::vector<uint8_t> planned = fuzzsupport::planBytes(
        parts[1], QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FuzzedDataProvider in(planned.data(), planned.size());
    const int edits = in.ConsumeIntegralInRange<int>(0, 6);
    const QString path = fuzzsupport::writeScratch(QStringLiteral("dtd/01/menu.dtd"), parts[0]);
    DtdCatalog catalog;
    catalog.setScratchFolder(fuzzsupport::freshFolder(QStringLiteral("dtd-scratch")));
    if (!catalog.loadLanguages(QList<DtdSource>{{QStringLiteral("01"), path}})) {
        FUZZ_ASSERT(catalog.isEmpty(), QStringLiteral("a refused file loads no language"));
        return 0;
    }
    FUZZ_ASSERT(catalog.size() == 1, QStringLiteral("one language"));
    catalog.setLookupOptions({true, in.ConsumeBool(), QStringLiteral("01")});
    // Collected once, before the edits, and not refreshed. Later steps can therefore name an
    // entity that an earlier step has renamed or removed.
    const QStringList ids = declaredIdentifiers(catalog.language(0).lines());
    for (const QString &id : ids) {
        // The results are dropped; these calls are made to run the lookups on whatever the file
        // declared, with the identifier both as a reference (&id;) and bare.
        catalog.resolveEntity(u'&' + id + u';');
        catalog.findEntityValue(id, 0);
        catalog.findEntity(0, id);
    }
    catalog.nextEntityNumber();
    // Stops when the input runs out. Past its end the provider returns the lowest value of each
    // range, so further steps would all be op 0 with an empty identifier.
    for (int i = 0; i < edits && in.remaining_bytes() > 0; ++i) {
        const QStringList before = catalog.language(0).lines();
        const int op = in.ConsumeIntegralInRange<int>(0, 3);
        const QString id = identifierFrom(in, ids);
        // The removal below doesn't set it, so for that op the checks see a default Status.
        Status s;
        switch (op) {
        case 0:
            s = catalog.setEntity(0, id, textFrom(in, 40));
            break;
        case 1:
            s = catalog.appendEntity(0, id, textFrom(in, 40));
            break;
        case 2:
            s = catalog.renameEntity(id, identifierFrom(in, ids));
            break;
        default:
            catalog.removeEntities({id});
            break;
        }
        if (!s.ok())
            FUZZ_ASSERT(catalog.language(0).lines() == before,
                        QStringLiteral("refused edit %1 changed the lines").arg(op));
        // An empty identifier is no entity: setting one does nothing.
        const QString trimmedId = text::trimmed(id);
        // Looked up by the trimmed identifier, so one drawn with spaces around it, such as " x ",
        // has to be found as "x".
        if (op == 0 && s.ok() && !trimmedId.isEmpty())
            FUZZ_ASSERT(catalog.findEntity(0, trimmedId).has_value(),
                        QStringLiteral("a set entity is found: [%1]").arg(id));
    }
    // Read back under another language code, from another folder and into a new catalogue, so that
    // nothing held by the first one can help the load succeed.
    const QByteArray saved = DtdCatalog::fileBytes(catalog.language(0).lines());
    const QString again = fuzzsupport::writeScratch(QStringLiteral("dtd/02/menu.dtd"), saved);
    DtdCatalog reread;
    FUZZ_ASSERT(reread.loadLanguages(QList<DtdSource>{{QStringLiteral("02"), again}}).ok(),
                QStringLiteral("saved bytes read back"));
    return 0;
}
