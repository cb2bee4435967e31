// NVG of any bytes: the decoder either refuses it with a reason or gives a
// drawing whose draws name its paths and whose paths hold the values their
// elements take, within the limits; its SVG is well-formed XML, and it is
// painted (small) without trouble.
#include "fuzzsupport.h"
#include "mif/nvgdecoder.h"
#include "mif/nvgsvg.h"
#include "mif/pictures/nvgpainter.h"

#include <QXmlStreamReader>
#include <cmath>

namespace {

// The entry point decodes the bytes, hands an accepted drawing to checkDrawing, then turns the
// same drawing into SVG and into an image. Draws are checked before paths because they refer to
// paths by index, and the later loop over the paths also covers those that no draw names.
// FUZZ_ASSERT does not return on failure, so each check may rely on the ones before it.
void checkDrawing(const nvg::Drawing &d)
{
    qsizetype coordinates = 0;
    for (const nvg::Draw &draw : d.draws) {
        FUZZ_ASSERT(draw.path >= 0 && draw.path < d.paths.size(),
                    QStringLiteral("a draw names path %1").arg(draw.path));
        FUZZ_ASSERT(draw.fill || draw.stroke, QStringLiteral("a draw that paints nothing"));
        FUZZ_ASSERT(!draw.stroke || draw.strokeWidth > 0, QStringLiteral("a stroke without width"));
        FUZZ_ASSERT(draw.miterLimit >= 1, QStringLiteral("a miter limit below 1"));
        // Both paints are checked even if the draw only fills or only strokes, so an unused paint
        // that is not a plain colour must still hold a full ramp.
        for (const nvg::Paint *p : {&draw.fillPaint, &draw.strokePaint}) {
            if (p->kind == nvg::Paint::Kind::Colour)
                continue;
            // The size test comes first so that first() and last() are not called on an empty
            // list.
            FUZZ_ASSERT(p->stops.size() >= 2 && p->stops.first().offset == 0 &&
                            p->stops.last().offset == 1,
                        QStringLiteral("a ramp without stops at 0 and 1"));
            for (qsizetype i = 1; i < p->stops.size(); ++i)
                FUZZ_ASSERT(p->stops[i].offset >= p->stops[i - 1].offset,
                            QStringLiteral("a decreasing ramp"));
        }
        // A path named by several draws counts once for each: two draws of a path with 10 values
        // add 20 towards the limit.
        coordinates += d.paths[draw.path].values.size();
    }
    FUZZ_ASSERT(d.draws.size() <= nvg::kMaxDraws && coordinates <= nvg::kMaxCoordinates,
                QStringLiteral("past the limits: %1 draws, %2 coordinates")
                    .arg(d.draws.size())
                    .arg(coordinates));
    for (const nvg::Path &path : d.paths) {
        qsizetype needed = 0;
        for (nvg::PathOp op : path.ops)
            needed += nvg::valuesOf(op);
        FUZZ_ASSERT(needed == path.values.size(), QStringLiteral("a path's values do not fit"));
        FUZZ_ASSERT(path.ops.isEmpty() || path.ops.first() == nvg::PathOp::Move,
                    QStringLiteral("a path that does not start with a move"));
        for (double v : path.values)
            FUZZ_ASSERT(std::isfinite(v), QStringLiteral("a coordinate that is not finite"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    fuzzsupport::ensureGuiApplication();
    const Result<nvg::Drawing> drawing =
        nvg::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!drawing) {
        FUZZ_ASSERT(!drawing.error().isEmpty(), QStringLiteral("a refusal says why"));
        return 0;
    }
    checkDrawing(drawing.value());
    QXmlStreamReader xml(nvg::toSvg(drawing.value()));
    // The reader parses as it is advanced, so an error shows only once the text has been read
    // through; atEnd() also turns true on an error, which ends the loop.
    while (!xml.atEnd())
        xml.readNext();
    FUZZ_ASSERT(!xml.hasError(), xml.errorString());
    const QImage image = nvg::render(drawing.value(), 16, 16);
    // A null image has size 0 x 0, so this also catches a render that gave nothing.
    FUZZ_ASSERT(image.size() == QSize(16, 16), QStringLiteral("no picture"));
    return 0;
}
