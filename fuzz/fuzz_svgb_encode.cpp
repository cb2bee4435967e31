// SVG text of any bytes: the encoder refuses it with a reason, or writes SVGB
// that our decoder reads back into well-formed SVG; what it lost is named in
// report lines (keyed messages), never a failure.
#include "fuzzsupport.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbencoder.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    QList<Message> losses;
    const Result<QByteArray> binary = svgb::encodeSvg(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &losses);
    if (!binary.ok()) {
        FUZZ_ASSERT(!binary.error().isEmpty(), QStringLiteral("a refusal says why"));
        return 0;
    }
    for (const Message &loss : losses)
        FUZZ_ASSERT(!loss.isEmpty() && loss.kind() == MessageKind::Notice,
                    QStringLiteral("a loss says what was lost, as a notice"));
    const Result<QByteArray> svg = svgb::decodeToSvg(binary.value());
    FUZZ_ASSERT(svg.ok(), QStringLiteral("encoded SVGB does not decode: ") + svg.error());
    QXmlStreamReader xml(svg.value());
    while (!xml.atEnd())
        xml.readNext();
    FUZZ_ASSERT(!xml.hasError(), xml.errorString());
    return 0;
}
