// quillon-cli nvg: an NVG icon (a theme pack's record) as SVG text.
#include "base/textcodec.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "mif/nvgdecoder.h"
#include "mif/nvgsvg.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const char *kNvgUsage = "usage: quillon-cli nvg decode FILE.nvg OUT.svg [--size N]\n";

// Icons are small; a bigger input is not an icon.
constexpr qint64 kMaxInput = 32 * 1024 * 1024;

int usage(const QString &problem)
{
    cli::err(QStringLiteral("nvg: ") + problem);
    cli::err(QString::fromLatin1(kNvgUsage));
    return 2;
}

} // namespace

int runNvg(const QStringList &args)
{
    const cli::DrawingArgs parsed = cli::parseDrawingArgs(args, 0);
    if (!parsed.problem.isEmpty())
        return usage(parsed.problem);
    const QStringList &paths = parsed.paths;
    const int size = parsed.size;
    if (paths.size() != 3 || paths[0] != QLatin1String("decode"))
        return usage(QStringLiteral("nvg takes decode, FILE.nvg and OUT.svg"));
    const QString &inPath = paths[1];
    const QString &outPath = paths[2];
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxInput) {
        cli::err(QStringLiteral("quillon-cli: %1: %2")
                     .arg(QDir::toNativeSeparators(inPath),
                          in.isOpen() ? QStringLiteral("larger than 32 MiB") : in.errorString()));
        return 1;
    }
    const Result<nvg::Drawing> drawing = nvg::decode(in.readAll());
    if (!drawing) {
        cli::err(QStringLiteral("quillon-cli: %1: %2")
                     .arg(QDir::toNativeSeparators(inPath), drawing.error()));
        return 1;
    }
    for (const Message &warning : drawing.value().warnings)
        cli::err(QStringLiteral("quillon-cli: %1: %2")
                     .arg(QDir::toNativeSeparators(inPath),
                          messages::render(warning, MessageLanguage::English)));
    nvg::SvgOptions options;
    options.width = options.height = size;
    const QByteArray svg = nvg::toSvg(drawing.value(), options);
    if (Status written = textcodec::writeBytesAtomically(outPath, svg); !written) {
        cli::err(QStringLiteral("quillon-cli: %1: %2")
                     .arg(QDir::toNativeSeparators(outPath), written.error()));
        return 1;
    }
    return 0;
}
