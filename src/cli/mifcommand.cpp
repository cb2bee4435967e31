// quillon-cli mif: unpack, pack, list and render MIF icon packs.
#include "cli/commands.h"
#include "cli/modules.h"
#include "cli/output.h"
#include "cli/render/iconrender.h"
#include "mif/miflisting.h"
#include "mif/mifmanifest.h"
#include "mif/mifmodel.h"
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
    "usage: quillon-cli mif unpack FILE.mif OUTDIR      (payloads and OUTDIR/mif.json)\n"
    "       quillon-cli mif pack OUT.mif --from DIR      (the MIF that DIR/mif.json describes)\n"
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
    const Result<mif::MifModel> model = mif::MifModel::read(mifPath);
    if (model && model.value().slotCount() == 0) {
        cli::err(messages::render(MifUnpacker::corruptedMessage(), MessageLanguage::English));
        return 1;
    }
    if (model) {
        const Result<mif::UnpackedFolder> unpacked = mif::unpackToFolder(model.value(), args[1]);
        if (!unpacked) {
            cli::err(QStringLiteral("mif: ") + unpacked.error());
            return 1;
        }
        if (!unpacked.value().inexact.isEmpty())
            cli::err(QStringLiteral("mif: %1 cannot give this file back byte for byte: %2")
                         .arg(mif::kManifestName, messages::render(unpacked.value().inexact,
                                                                   MessageLanguage::English)));
        cli::out(QStringLiteral("Unpacked %1 icons into %2\n")
                     .arg(model.value().slotCount())
                     .arg(QDir::toNativeSeparators(args[1])));
        return 0;
    }
    // A file whose table cannot be read whole: the records are cut out by
    // their signatures, without a manifest to pack it back from.
    MifUnpacker unpacker;
    const Status unpacked = unpacker.unpack(mifPath, args[1]);
    if (unpacker.failure() != MifUnpacker::Failure::NoEntries)
        cli::err(QStringLiteral("mif: %1; the icons are cut out by their record signatures and "
                                "no %2 is written")
                     .arg(model.error(), mif::kManifestName));
    if (unpacker.failure() == MifUnpacker::Failure::NoEntries) {
        cli::err(messages::render(MifUnpacker::corruptedMessage(), MessageLanguage::English));
        return 1;
    }
    if (!unpacked) {
        cli::err(QStringLiteral("mif: ") + unpacked.error());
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

int packFrom(const QString &folder, const QString &target)
{
    if (!QFileInfo(folder).isDir()) {
        cli::err(QStringLiteral("mif: no such folder: %1").arg(QDir::toNativeSeparators(folder)));
        return 2;
    }
    const Result<mif::MifModel> model = mif::modelFromFolder(folder);
    if (!model) {
        cli::err(
            QStringLiteral("mif: %1: %2").arg(QDir::toNativeSeparators(folder), model.error()));
        return 2;
    }
    if (const Status written = model.value().write(target); !written) {
        cli::err(QStringLiteral("mif: ") + written.error());
        return 2;
    }
    cli::out(QStringLiteral("Save complete\n"));
    return 0;
}

int runPack(const QStringList &args)
{
    QString target;
    QString depthText;
    QString listPath;
    QString fromFolder;
    QStringList files;
    bool compress = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--compress-svg")) {
            compress = true;
        } else if (a == QLatin1String("--depth") || a == QLatin1String("--list") ||
                   a == QLatin1String("--from")) {
            if (i + 1 >= args.size())
                return usage(a + QStringLiteral(" needs a value"));
            (a == QLatin1String("--depth")  ? depthText
             : a == QLatin1String("--list") ? listPath
                                            : fromFolder) = args[++i];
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
    if (!fromFolder.isEmpty()) {
        if (!files.isEmpty() || !listPath.isEmpty() || !depthText.isEmpty() || compress)
            return usage(QStringLiteral("--from takes every icon and depth from %1 alone")
                             .arg(mif::kManifestName));
        return packFrom(fromFolder, target);
    }
    if (listPath.isEmpty() == files.isEmpty())
        return usage(QStringLiteral("pack takes either icon files, --list or --from"));
    if (!listPath.isEmpty() && !depthText.isEmpty())
        return usage(QStringLiteral("--depth applies to files named on the command line; "
                                    "a list gives each line's depth"));

    MifWriter writer;
    if (!listPath.isEmpty()) {
        if (!checkInput(listPath))
            return 2;
        const Status read = writer.addList(listPath);
        if (!read) {
            cli::err(QStringLiteral("mif: ") + read.error());
            return 2;
        }
    } else {
        auto depth = mif::parseDepthSwitch(depthText.isEmpty() ? QStringLiteral("c32") : depthText);
        if (!depth)
            return usage(depth.error());
        QStringList unpacked;
        for (const QString &f : files) {
            writer.addFile(f, depth.value());
            const QString folder = QFileInfo(f).absolutePath();
            if (!unpacked.contains(folder) && QFileInfo::exists(folder + u'/' + mif::kManifestName))
                unpacked << folder;
        }
        // Files of an unpacked MIF packed one by one lose its ids and depths.
        for (const QString &folder : unpacked)
            cli::err(QStringLiteral("mif: %1 holds %2: \"mif pack OUT.mif --from %1\" packs the "
                                    "MIF back as it was, with its ids and depths")
                         .arg(QDir::toNativeSeparators(folder), mif::kManifestName));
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
            cli::err(QStringLiteral("mif: ") + compression.status.error());
            return 2;
        }
        for (const QString &name : compression.uncompressed)
            cli::err(
                QStringLiteral("mif: %1 is packed as SVG text: it cannot be compressed").arg(name));
        // What the format cannot hold is a warning: the MIF is written all the same.
        for (const Message &loss : compression.losses)
            cli::err(QStringLiteral("mif: warning: %1")
                         .arg(messages::render(loss, MessageLanguage::English)));
    }
    const Status written = writer.write(target);
    if (!written) {
        cli::err(QStringLiteral("mif: ") + written.error());
        return 2;
    }
    cli::out(QStringLiteral("Save complete\n"));
    return 0;
}

// The listing of a file whose table is sound: every slot as mif.json names it.
int listModel(const mif::MifModel &model, bool json)
{
    if (json) {
        cli::out(QString::fromUtf8(
            QJsonDocument(mif::describe(model, false)).toJson(QJsonDocument::Indented)));
        return 0;
    }
    QString text =
        QStringLiteral("   id  kind    type    depth  mask  ext        offset      size\n");
    for (int k = 0; k < model.slotCount(); ++k) {
        const mif::Slot s = model.slot(k);
        const mif::Entry &e = model.entries()[s.iconEntry];
        if (e.isMbm()) {
            text += QStringLiteral("%1  mbm     bitmap %2 of the .mbm\n")
                        .arg(s.iconId, 5)
                        .arg(e.bitmapIndex());
            continue;
        }
        const mif::Record &r = model.records()[e.record];
        const auto name = [](const QJsonValue &v) {
            return v.isString() ? v.toString() : QString::number(v.toInteger());
        };
        text += QStringLiteral("%1  record  %2  %3  %4  %5  %6  %7\n")
                    .arg(s.iconId, 5)
                    .arg(name(mif::typeName(r.type)), -6)
                    .arg(name(mif::depthName(r.depth)), -5)
                    .arg(name(mif::depthName(r.maskDepth)), -4)
                    .arg(MifUnpacker::entryExtension(r.payload), -7)
                    .arg(r.offset, 10)
                    .arg(r.payload.size(), 8);
    }
    cli::out(text);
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
    const Result<mif::MifModel> model = mif::MifModel::read(mifPath);
    if (model && model.value().slotCount() > 0)
        return listModel(model.value(), json);

    // A table that cannot be used: the records the scan finds, without ids.
    const MifListing listing = listMif(mifPath);
    if (listing.records.isEmpty()) {
        if (listing.failure != MifUnpacker::Failure::None &&
            listing.failure != MifUnpacker::Failure::NoEntries) {
            cli::err(QStringLiteral("mif: ") + listing.status.error());
            return 2;
        }
        if (json)
            cli::out(QStringLiteral("{\"slots\": []}\n"));
        cli::err(messages::render(MifUnpacker::corruptedMessage(), MessageLanguage::English));
        return 1;
    }
    const QString problem = model ? QStringLiteral("the table names no icon") : model.error();
    cli::err(QStringLiteral("mif: offset table not used (%1); ids are left out").arg(problem));
    if (json) {
        QJsonArray slotList;
        for (const MifRecordInfo &r : listing.records)
            slotList.append(QJsonObject{
                {QStringLiteral("kind"), QStringLiteral("record")},
                {QStringLiteral("extension"), r.entry.extension},
                {QStringLiteral("offset"), r.entry.headerOffset},
                {QStringLiteral("size"), r.entry.length},
            });
        cli::out(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("tableProblem"), problem},
                                                        {QStringLiteral("slots"), slotList}})
                                  .toJson(QJsonDocument::Indented)));
    } else {
        QString text = QStringLiteral("index  extension  offset      size\n");
        for (const MifRecordInfo &r : listing.records)
            text += QStringLiteral("%1  %2  %3  %4\n")
                        .arg(r.entry.index, 5)
                        .arg(r.entry.extension, -9)
                        .arg(r.entry.headerOffset, 10)
                        .arg(r.entry.length, 8);
        cli::out(text);
    }
    // A read failure after some records still lists what was found, but the
    // listing is incomplete.
    if (!listing.status) {
        cli::err(QStringLiteral("mif: ") + listing.status.error());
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
    const cli::DrawingArgs parsed = cli::parseDrawingArgs(args, 84);
    if (!parsed.problem.isEmpty())
        return usage(parsed.problem);
    const QStringList &paths = parsed.paths;
    const int size = parsed.size;
    if (paths.size() != 2)
        return usage(QStringLiteral("render takes FILE.mif and OUTDIR"));
    if (!checkInput(paths[0]))
        return 2;
    // Each payload with the name its kind gives it: the drawing judges text
    // SVG by its bytes, and the PNG is named as unpack names the payload.
    struct Payload
    {
        QString name;
        QByteArray bytes;
        int bitmap = -1; // an .mbm reference: nothing to draw here
    };
    QList<Payload> payloads;
    const Result<mif::MifModel> model = mif::MifModel::read(paths[0]);
    if (model && model.value().slotCount() > 0) {
        for (int k = 0; k < model.value().slotCount(); ++k) {
            const mif::Record *r = model.value().iconRecord(k);
            const mif::Entry &e = model.value().entries()[model.value().slot(k).iconEntry];
            payloads.append({MifUnpacker::entryFileName(k, QString()),
                             r ? r->payload : QByteArray(), r ? -1 : e.bitmapIndex()});
        }
    } else {
        const MifListing listing = listMif(paths[0]);
        if (listing.records.isEmpty()) {
            cli::err(
                listing.failure == MifUnpacker::Failure::NoEntries
                    ? messages::render(MifUnpacker::corruptedMessage(), MessageLanguage::English)
                    : QStringLiteral("mif: ") + listing.status.error());
            return listing.failure == MifUnpacker::Failure::NoEntries ? 1 : 2;
        }
        cli::err(QStringLiteral("mif: offset table not used (%1); icons are named in file order")
                     .arg(model ? QStringLiteral("the table names no icon") : model.error()));
        QFile file(paths[0]);
        if (!file.open(QIODevice::ReadOnly)) {
            cli::err(QStringLiteral("mif: cannot read %1").arg(QDir::toNativeSeparators(paths[0])));
            return 2;
        }
        for (const MifRecordInfo &r : listing.records) {
            QByteArray bytes;
            if (file.seek(r.entry.offset))
                bytes = file.read(r.entry.length);
            payloads.append({MifUnpacker::entryFileName(r.entry.index, QString()), bytes, -1});
        }
    }
    const IconRenderFunction render = loadIconRenderer();
    if (!render)
        return 1;
    if (!QDir().mkpath(paths[1])) {
        cli::err(QStringLiteral("mif: cannot make %1").arg(QDir::toNativeSeparators(paths[1])));
        return 2;
    }
    int drawn = 0;
    int records = 0;
    QString text;
    for (const Payload &p : payloads) {
        if (p.bitmap >= 0) {
            text += QStringLiteral("%1  mbm    bitmap %2 of the .mbm\n").arg(p.name).arg(p.bitmap);
            continue;
        }
        ++records;
        IconRenderOutcome outcome;
        const QString named = p.name + MifUnpacker::entryExtension(p.bytes);
        if (render(p.bytes, named, size, QDir(paths[1]).filePath(p.name + QStringLiteral(".png")),
                   outcome))
            ++drawn;
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(p.name, outcome.kind.leftJustified(5), outcome.state);
    }
    cli::out(text);
    cli::out(QStringLiteral("%1 of %2 icons drawn\n").arg(drawn).arg(records));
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
