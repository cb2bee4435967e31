// quillon-cli nvg: an NVG icon (a theme pack's record) as SVG text.
#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "mif/nvgdecoder.h"
#include "mif/nvgsvg.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Icons are small; a bigger input is not an icon.
constexpr qint64 kMaxInput = 32 * 1024 * 1024;

} // namespace

// Reads, decodes and renders wholly in memory and writes last, so input that cannot be read or
// decoded leaves the output path untouched.
int runNvg(const cli::CommandLine &line)
{
    const auto sized = line.number(QStringLiteral("size"), 1, 4096, 0);
    if (!sized)
        return cli::fail(line.path(), sized.status());
    const int size = sized.value();
    const QString inPath = line.positional(0);
    const QString outPath = line.positional(1);
    // The limit works out at 33,554,432 bytes.
    const Result<QByteArray> read = cappedfile::readFileResult(inPath, kMaxInput);
    if (!read)
        return cli::fail(QDir::toNativeSeparators(inPath), read.status(), 1);
    const Result<nvg::Drawing> drawing = nvg::decode(read.value());
    if (!drawing)
        return cli::fail(QDir::toNativeSeparators(inPath), drawing.status(), 1);
    // Warnings do not stop the conversion: they go to standard error, the SVG is still written and
    // the exit code stays 0.
    for (const Message &warning : drawing.value().warnings)
        cli::err(QStringLiteral("quillon-cli: %1: %2")
                     .arg(QDir::toNativeSeparators(inPath), cli::text(warning)));
    nvg::SvgOptions options;
    // The one --size number sets both sides, so 64 asks for 64 by 64.
    options.width = options.height = size;
    const QByteArray svg = nvg::toSvg(drawing.value(), options);
    if (Status written = textcodec::writeBytesAtomically(outPath, svg); !written)
        return cli::fail(QDir::toNativeSeparators(outPath), written, 1);
    return 0;
}
