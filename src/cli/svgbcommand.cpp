// quillon-cli svgb: SVGB to SVG text and back with the native converters.
#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbencoder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Icons are small; a bigger input is not an icon.
constexpr qint64 kMaxInput = 32 * 1024 * 1024;

} // namespace

// Reads the whole input, converts it in memory and only then writes, so a failed conversion leaves
// an existing output file as it was. Reading and writing errors are reported with code 2, a
// refused conversion with 1.
int runSvgb(const cli::CommandLine &line, bool decode)
{
    // The empty string in front makes the operands count from 1: for "a.svgb b.svg", args[1] is
    // a.svgb and args[2] is b.svg. Both indexes rely on the operandCount(2, 2) set in
    // addDrawingCommands.
    const QStringList args = QStringList{QString()} + line.positional();
    const QString input = QDir::toNativeSeparators(args[1]);
    const Result<QByteArray> read = cappedfile::readFileResult(args[1], kMaxInput);
    if (!read)
        return cli::fail(input, read.status(), 2);
    const QByteArray &bytes = read.value();
    // Only the encoder fills this list; after a decode it is empty and the warning loop prints
    // nothing.
    QList<Message> losses;
    const Result<QByteArray> converted =
        decode ? svgb::decodeToSvg(bytes) : svgb::encodeSvg(bytes, &losses);
    if (!converted)
        return cli::fail(input, converted.status(), 1);
    if (Status written = textcodec::writeBytesAtomically(args[2], converted.value()); !written)
        return cli::fail(QDir::toNativeSeparators(args[2]), written, 2);
    // The output is whole and usable: what it lost is a warning, never a failure.
    for (const Message &loss : std::as_const(losses))
        cli::err(QStringLiteral("svgb: %1: warning: %2")
                     .arg(QDir::toNativeSeparators(args[1]), cli::text(loss)));
    return 0;
}

// nvg decode beside them: one icon file in, one SVG out.
int runNvg(const cli::CommandLine &line);

void cli::addDrawingCommands(QList<Command> &to)
{
    // Shared base of the three command lines, each with exactly two operands. The lambdas below
    // capture it by value because they are stored in the list and can run after this function has
    // returned.
    const auto drawLine = [](const char *path, const char *operands, const char *summary) {
        return CommandLine(QLatin1String(path), QString::fromLatin1(operands),
                           QString::fromLatin1(summary))
            .dataOption()
            .operandCount(2, 2);
    };
    to.append(
        {QStringLiteral("svgb decode"),
         [=] { return drawLine("svgb decode", "FILE.svgb OUT.svg", "an SVGB icon as SVG text"); },
         [](const CommandLine &l) { return runSvgb(l, true); }});
    to.append({QStringLiteral("svgb encode"),
               [=] { return drawLine("svgb encode", "FILE.svg OUT.svgb", "an SVG icon as SVGB"); },
               [](const CommandLine &l) { return runSvgb(l, false); }});
    to.append({QStringLiteral("nvg decode"),
               [=] {
                   // The range from 1 to 4096 is help text at this point; the option is declared
                   // here without a check.
                   return drawLine("nvg decode", "FILE.nvg OUT.svg",
                                   "an NVG icon (a theme pack's record) as SVG Tiny")
                       .value(QStringLiteral("size"), QStringLiteral("N"),
                              QStringLiteral("the SVG's width and height in pixels, 1 to 4096"));
               },
               runNvg});
}
