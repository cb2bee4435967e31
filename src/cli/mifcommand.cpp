// quillon-cli mif: unpack, pack, list and render MIF icon packs.
#include "cli/commands.h"
#include "cli/modules.h"
#include "cli/output.h"
#include "cli/render/iconrender.h"
#include "mif/miflisting.h"
#include "mif/mifunpacker.h"
#include "mif/mifworkfolder.h"
#include "mif/mifwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const char *kMifUsage =
    "usage: quillon-cli mif unpack FILE.mif OUTDIR\n"
    "       quillon-cli mif pack OUT.mif [--depth c32] [--compress-svg] FILE...\n"
    "       quillon-cli mif pack OUT.mif [--compress-svg] --list svgs.lst\n"
    "       quillon-cli mif list FILE.mif [--json]\n"
    "       quillon-cli mif render FILE.mif OUTDIR [--size N]\n";

int usage(const QString &problem = {})
{
    if (!problem.isEmpty())
        cli::err(QStringLiteral("mif: ") + problem);
    cli::err(QString::fromLatin1(kMifUsage));
    return 2;
}

// A missing input is the caller's mistake; the unpacker itself would treat it
// as an empty pack.
bool checkInput(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        cli::err(QStringLiteral("mif: no such file: %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (info.isDir()) {
        cli::err(QStringLiteral("mif: %1 is a folder").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

int runUnpack(const QStringList &args)
{
    if (args.size() != 2)
        return usage(QStringLiteral("unpack takes FILE.mif and OUTDIR"));
    const QString &mifPath = args[0];
    if (!checkInput(mifPath))
        return 2;
    MifUnpacker unpacker;
    const Status unpacked = unpacker.unpack(mifPath, args[1]);
    if (unpacker.failure() == MifUnpacker::Failure::NoEntries) {
        cli::err(MifUnpacker::corruptedMessage());
        return 1;
    }
    if (!unpacked) {
        cli::err(QStringLiteral("mif: ") + unpacked.error);
        qsizetype written = 0;
        for (const MifEntry &e : unpacker.entries())
            written += e.fileName.isEmpty() ? 0 : 1;
        cli::err(
            QStringLiteral("mif: unpacking stopped after %1 of the icons; %2 files were written")
                .arg(unpacker.entryCount())
                .arg(written));
        return 2;
    }
    cli::out(QStringLiteral("Unpacked %1 icons into %2\n")
                 .arg(unpacker.entryCount())
                 .arg(QDir::toNativeSeparators(args[1])));
    return 0;
}

int runPack(const QStringList &args)
{
    QString target;
    QString depthText;
    QString listPath;
    QStringList files;
    bool compress = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--compress-svg")) {
            compress = true;
        } else if (a == QLatin1String("--depth") || a == QLatin1String("--list")) {
            if (i + 1 >= args.size())
                return usage(a + QStringLiteral(" needs a value"));
            (a == QLatin1String("--depth") ? depthText : listPath) = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option ") + a);
        } else if (target.isEmpty()) {
            target = a;
        } else {
            files << a;
        }
    }
    if (target.isEmpty())
        return usage(QStringLiteral("pack needs the target MIF"));
    if (listPath.isEmpty() == files.isEmpty())
        return usage(QStringLiteral("pack takes either icon files or --list"));
    if (!listPath.isEmpty() && !depthText.isEmpty())
        return usage(QStringLiteral("--depth applies to files named on the command line; "
                                    "a list gives each line's depth"));

    MifWriter writer;
    if (!listPath.isEmpty()) {
        if (!checkInput(listPath))
            return 2;
        const Status read = writer.addList(listPath);
        if (!read) {
            cli::err(QStringLiteral("mif: ") + read.error);
            return 2;
        }
    } else {
        auto depth = mif::parseDepthSwitch(depthText.isEmpty() ? QStringLiteral("c32") : depthText);
        if (!depth)
            return usage(depth.error());
        for (const QString &f : files)
            writer.addFile(f, depth.value());
    }
    QTemporaryDir compressed;
    if (compress) {
        if (!compressed.isValid()) {
            cli::err(QStringLiteral("mif: ") + compressed.errorString());
            return 2;
        }
        const mifwork::Compression compression =
            mifwork::compressSources(writer, compressed.path());
        if (!compression.status) {
            cli::err(QStringLiteral("mif: ") + compression.status.error);
            return 2;
        }
        for (const QString &name : compression.uncompressed)
            cli::err(
                QStringLiteral("mif: %1 is packed as SVG text: it cannot be compressed").arg(name));
        // What the format cannot hold is a warning: the MIF is written all the same.
        for (const QString &loss : compression.losses)
            cli::err(QStringLiteral("mif: warning: %1").arg(loss));
    }
    const Status written = writer.write(target);
    if (!written) {
        cli::err(QStringLiteral("mif: ") + written.error);
        return 2;
    }
    cli::out(QStringLiteral("Save complete\n"));
    return 0;
}

int runList(const QStringList &args)
{
    QString mifPath;
    bool json = false;
    for (const QString &a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a.startsWith(QLatin1String("--")) || !mifPath.isEmpty())
            return usage(QStringLiteral("list takes FILE.mif and --json"));
        else
            mifPath = a;
    }
    if (mifPath.isEmpty())
        return usage(QStringLiteral("list needs a MIF file"));
    if (!checkInput(mifPath))
        return 2;

    const MifListing listing = listMif(mifPath);
    if (listing.records.isEmpty()) {
        if (listing.failure != MifUnpacker::Failure::None &&
            listing.failure != MifUnpacker::Failure::NoEntries) {
            cli::err(QStringLiteral("mif: ") + listing.status.error);
            return 2;
        }
        if (json)
            cli::out(QStringLiteral("[]\n"));
        cli::err(MifUnpacker::corruptedMessage());
        return 1;
    }
    if (!listing.tableUsed)
        cli::err(QStringLiteral("mif: offset table not used (%1); ids are left empty")
                     .arg(listing.tableProblem));

    if (json) {
        QJsonArray rows;
        for (const MifRecordInfo &r : listing.records) {
            QJsonArray ids;
            for (int id : r.ids)
                ids.append(id);
            rows.append(QJsonObject{
                {QStringLiteral("index"), r.entry.index},
                {QStringLiteral("extension"), r.entry.extension},
                {QStringLiteral("offset"), r.entry.headerOffset},
                {QStringLiteral("size"), r.entry.length},
                {QStringLiteral("ids"), ids},
            });
        }
        cli::out(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented)));
    } else {
        QString text = QStringLiteral("index  extension  offset      size  ids\n");
        for (const MifRecordInfo &r : listing.records) {
            QStringList ids;
            for (int id : r.ids)
                ids << QString::number(id);
            text += QStringLiteral("%1  %2  %3  %4  %5\n")
                        .arg(r.entry.index, 5)
                        .arg(r.entry.extension, -9)
                        .arg(r.entry.headerOffset, 10)
                        .arg(r.entry.length, 8)
                        .arg(ids.join(QLatin1Char(' ')));
        }
        cli::out(text);
    }
    // A read failure after some records still lists what was found, but the
    // listing is incomplete.
    if (!listing.status) {
        cli::err(QStringLiteral("mif: ") + listing.status.error);
        return 2;
    }
    return 0;
}

// Drawing needs QtGui and QtSvg, which the other commands do without: it is
// loaded only when a render runs.
IconRenderFunction loadIconRenderer()
{
    return reinterpret_cast<IconRenderFunction>(cli::loadModuleFunction(
        kIconRenderModule, kIconRenderSymbol, QStringLiteral("mif render")));
}

int runRender(const QStringList &args)
{
    QStringList paths;
    int size = 84;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size")) {
            bool ok = false;
            size = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || size < 1 || size > 4096)
                return usage(QStringLiteral("--size takes a number of pixels from 1 to 4096"));
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option ") + args[i]);
        } else {
            paths << args[i];
        }
    }
    if (paths.size() != 2)
        return usage(QStringLiteral("render takes FILE.mif and OUTDIR"));
    if (!checkInput(paths[0]))
        return 2;
    const MifListing listing = listMif(paths[0]);
    if (listing.records.isEmpty()) {
        cli::err(listing.failure == MifUnpacker::Failure::NoEntries
                     ? MifUnpacker::corruptedMessage()
                     : QStringLiteral("mif: ") + listing.status.error);
        return listing.failure == MifUnpacker::Failure::NoEntries ? 1 : 2;
    }
    const IconRenderFunction render = loadIconRenderer();
    if (!render)
        return 1;
    QFile file(paths[0]);
    if (!file.open(QIODevice::ReadOnly) || !QDir().mkpath(paths[1])) {
        cli::err(QStringLiteral("mif: cannot read %1 or make %2")
                     .arg(QDir::toNativeSeparators(paths[0]), QDir::toNativeSeparators(paths[1])));
        return 2;
    }
    int drawn = 0;
    QString text;
    for (const MifRecordInfo &r : listing.records) {
        const QString name = MifUnpacker::entryFileName(r.entry.index, QString());
        QByteArray payload;
        if (file.seek(r.entry.offset))
            payload = file.read(r.entry.length);
        IconRenderOutcome outcome;
        if (render(payload, name, size, QDir(paths[1]).filePath(name + QStringLiteral(".png")),
                   outcome))
            ++drawn;
        text +=
            QStringLiteral("%1  %2  %3\n").arg(name, outcome.kind.leftJustified(5), outcome.state);
    }
    cli::out(text);
    cli::out(QStringLiteral("%1 of %2 icons drawn\n").arg(drawn).arg(listing.records.size()));
    return 0;
}

} // namespace

int runMif(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("unpack"))
        return runUnpack(rest);
    if (sub == QLatin1String("pack"))
        return runPack(rest);
    if (sub == QLatin1String("list"))
        return runList(rest);
    if (sub == QLatin1String("render"))
        return runRender(rest);
    return usage(QStringLiteral("unknown mif command ") + sub);
}
