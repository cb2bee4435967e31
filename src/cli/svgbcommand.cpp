// quillon-cli svgb: SVGB to SVG text and back with the native converters.
#include "base/textcodec.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbencoder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const char *kSvgbUsage = "usage: quillon-cli svgb decode FILE.svgb OUT.svg\n"
                         "       quillon-cli svgb encode FILE.svg OUT.svgb\n";

// Icons are small; a bigger input is not an icon.
constexpr qint64 kMaxInput = 32 * 1024 * 1024;

} // namespace

int runSvgb(const QStringList &args)
{
    if (args.size() != 3 ||
        (args[0] != QLatin1String("decode") && args[0] != QLatin1String("encode"))) {
        cli::err(QString::fromLatin1(kSvgbUsage));
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxInput) {
        cli::err(QStringLiteral("svgb: cannot read %1: %2")
                     .arg(QDir::toNativeSeparators(args[1]),
                          in.isOpen() ? QStringLiteral("larger than 32 MiB") : in.errorString()));
        return 2;
    }
    const QByteArray bytes = in.readAll();
    const bool decode = args[0] == QLatin1String("decode");
    QList<Message> losses;
    const Result<QByteArray> converted =
        decode ? svgb::decodeToSvg(bytes) : svgb::encodeSvg(bytes, &losses);
    if (!converted) {
        cli::err(QStringLiteral("svgb: %1: %2")
                     .arg(QDir::toNativeSeparators(args[1]), converted.error()));
        return 1;
    }
    if (Status written = textcodec::writeBytesAtomically(args[2], converted.value()); !written) {
        cli::err(QStringLiteral("svgb: cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(args[2]), written.error()));
        return 2;
    }
    // The output is whole and usable: what it lost is a warning, never a failure.
    for (const Message &loss : std::as_const(losses))
        cli::err(QStringLiteral("svgb: %1: warning: %2")
                     .arg(QDir::toNativeSeparators(args[1]),
                          messages::render(loss, MessageLanguage::English)));
    return 0;
}
