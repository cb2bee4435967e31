// SVGB of any bytes: the decoder either refuses it with a reason or gives
// SVG text that is well-formed XML.
#include "fuzzsupport.h"
#include "mif/svgbdecoder.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const Result<QByteArray> svg =
        svgb::decodeToSvg(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!svg.ok()) {
        FUZZ_ASSERT(!svg.error().isEmpty(), QStringLiteral("a refusal says why"));
        return 0;
    }
    QXmlStreamReader xml(svg.value());
    while (!xml.atEnd())
        xml.readNext();
    FUZZ_ASSERT(!xml.hasError(), xml.errorString());
    return 0;
}
