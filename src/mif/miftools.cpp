/*
 * Packs a folder of icons by running external command-line tools in a temporary staging folder.
 * packWithTools() copies the icons there, optionally compresses each SVG, writes a list file
 * naming the results and runs the packer on it. Both tools go through runTool(), which bounds
 * their time and the output kept. The target is replaced by a rename at the very end, so a failure
 * or stop before that leaves an existing target as it was.
 */
#include "mif/miftools.h"

#include "base/textcodec.h"
#include "mif/mifmodel.h"
#include "mif/mifwriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

namespace miftools {

namespace {

// The path must be absolute because the process is started with the staging folder as its working
// directory.
QString toolPath(const Tools &tools, const QString &tool)
{
    return QDir(tools.folder).absoluteFilePath(tool);
}

// Takes the report by value so that what it has gathered, such as the uncompressed names and the
// stopped flag, survives into the failure.
mifwork::PackReport failed(mifwork::PackReport report, const Message &why)
{
    report.status = Status::failure(why);
    return report;
}

} // namespace

bool Tools::canPack() const
{
    // The test for an empty folder matters: QDir("") means the current directory, and a packer
    // lying there would be accepted.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(kPacker)).isFile();
}

ToolRun runTool(const Tools &tools, const QString &tool, const QStringList &arguments,
                const QString &workingFolder, int timeoutMs)
{
    ToolRun run;
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that tries to read input gets end of file at once instead of waiting for a key until
    // the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    const QString path = toolPath(tools, tool);
    if (tools.launcher.isEmpty())
        process.start(path, arguments);
    else
        process.start(tools.launcher, QStringList{path} + arguments);
    if (!process.waitForStarted()) {
        run.output = QStringLiteral("Could not execute");
        return run;
    }
    run.started = true;
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning) {
        if (timer.elapsed() > timeoutMs) {
            process.kill();
            process.waitForFinished();
            run.timedOut = true;
            break;
        }
        // Waits at most 100 ms, so the timeout is checked again soon even when the tool prints
        // nothing.
        process.waitForReadyRead(100);
        const QByteArray piece = process.readAll();
        // The pipe is always emptied so that a talkative tool does not block on it, but only the
        // part that fits is kept. With 1048000 bytes held, 576 more fit under the limit of
        // 1048576; after that left(0) adds nothing.
        output += piece.left(kMaxOutput - output.size());
    }
    output += process.readAll().left(kMaxOutput - output.size());
    // Decoded once at the end, so a multi-byte character split between two reads comes out whole.
    run.output = QString::fromLocal8Bit(output);
    // After a timeout or a crash exitCode keeps its -1, so a test for 0 is enough to rule out
    // both.
    if (!run.timedOut && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

mifwork::PackReport packWithTools(const Tools &tools, const mifwork::PackRequest &request)
{
    mifwork::PackReport report;
    if (!tools.canPack())
        return failed(report, Message(msg::MifNoMifconv));
    const QStringList names = mifwork::listIcons(request.folder);
    if (names.isEmpty())
        return failed(report, Message(msg::MifPackEmpty));
    // QTemporaryDir deletes its folder when it goes out of scope, so each return below also clears
    // the staged files.
    QTemporaryDir staging;
    if (!staging.isValid())
        return failed(report, Message(msg::MifNoTempFolder, staging.errorString()));
    // The work name is ASCII: the list file's 8-bit text holds it unchanged.
    const QString work = QFileInfo(request.folder).fileName();
    const QDir stagedWork(staging.filePath(QStringLiteral("tmp/") + work));
    // Creates the whole chain, for a work name "icons" tmp/icons/tmp; the inner tmp receives the
    // compressed files.
    if (!stagedWork.mkpath(QStringLiteral("tmp")))
        return failed(report, Message(msg::MifCannotCreateFolder,
                                      QDir::toNativeSeparators(stagedWork.path())));
    // A depth of "0" writes no switch. With "c8" and work name "icons" a line reads " /c8
    // tmp\icons\a.svg", or " /c8 tmp\icons\tmp\a.svgb" once compressed.
    const QString prefix = request.depth == QLatin1String("0")
                               ? QStringLiteral(" ")
                               : QStringLiteral(" /") + request.depth + u' ';
    const QString relative = QStringLiteral("tmp\\") + work + u'\\';
    QByteArray list;
    const int total = int(names.size());
    int done = 0;
    for (const QString &name : names) {
        if (Status copied = textcodec::copyFileAtomically(
                QDir(request.folder).filePath(name), stagedWork.filePath(name),
                mif::MifModel::kMaxFileBytes, textcodec::Durability::Unsynced);
            !copied)
            return failed(report, Message(msg::MifCannotCopy, name, copied.message()));
        QString line = relative + name;
        if (request.compressSvg && name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            const ToolRun run = runTool(tools, kCompressor, {relative + name}, staging.path());
            const QString compressed = stagedWork.filePath(name + u'b');
            // The compressor leaves a.svgb beside a.svg. Success is judged by its output text, a
            // non-empty result and the move into the inner tmp folder; the exit code is not
            // consulted. Otherwise the line keeps the plain SVG and the name is reported.
            if (run.started && !run.timedOut && run.output != kCompressorFailure &&
                QFileInfo(compressed).size() > 0 &&
                QFile::rename(compressed,
                              stagedWork.filePath(QStringLiteral("tmp/") + name + u'b')))
                line = relative + QStringLiteral("tmp\\") + name + u'b';
            else
                report.uncompressed << name;
            // Clears a result that was rejected; after a successful move there is nothing left at
            // this path.
            QFile::remove(compressed);
            ++done;
            if (request.progress)
                request.progress(done, total);
            if (request.stopRequested && request.stopRequested()) {
                report.stopped = true;
                return failed(report, Message(msg::MifCompressionStopped));
            }
        }
        list += (prefix + line).toLocal8Bit() + "\r\n";
    }
    const QString listPath = staging.filePath(QStringLiteral("svgs.lst"));
    if (const Status written = textcodec::writeBytesAtomically(listPath, list); !written)
        return failed(report, Message(msg::MifCannotWrite, QDir::toNativeSeparators(listPath),
                                      written.message()));

    // Made absolute because the packer runs in the staging folder, where a relative target would
    // point elsewhere.
    const QString target = QFileInfo(mifwork::withMifExtension(request.target)).absoluteFilePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The partial file sits beside the target, so the final rename stays within one folder.
    const QString partial = target + QStringLiteral(".part");
    // A leftover from an earlier run could otherwise pass the size check below as this run's
    // result.
    QFile::remove(partial);
    const ToolRun run = runTool(tools, kPacker,
                                {QDir::toNativeSeparators(partial), QStringLiteral("/X"),
                                 QStringLiteral("/S.\\"), QStringLiteral("/fsvgs.lst")},
                                staging.path());
    // A timeout comes in here through its exit code of -1, and a missing partial file has size 0.
    // The message tests timedOut before falling back to the packer's own output.
    if (!run.started || run.exitCode != 0 || QFileInfo(partial).size() <= 0) {
        QFile::remove(partial);
        return failed(report, !run.started ? Message(msg::MifToolNotStarted, kPacker)
                              : run.timedOut
                                  ? Message(msg::MifMifconvStopped)
                                  : Message(msg::MifMifconvFailed, run.output.trimmed()));
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing target, whereas QFile::rename refuses when the
    // new name exists.
    std::filesystem::rename(QFile::encodeName(partial).constData(),
                            QFile::encodeName(target).constData(), error);
    if (error) {
        QFile::remove(partial);
        return failed(report, Message(msg::MifCannotReplaceTarget, QDir::toNativeSeparators(target),
                                      QString::fromStdString(error.message())));
    }
    report.icons = total;
    report.status = Status::success();
    return report;
}

} // namespace miftools
