// quillon-cli mif: unpack, pack, list and render MIF icon packs.
#include "cli/commands.h"
#include "cli/listing.h"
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

// A missing input is the caller's mistake; the unpacker itself would treat it
// as an empty pack.
// The exit code of a missing input or folder (0 for a file that is there).
int checkInput(const QString &path)
{
    // The result doubles as the exit code: callers write "if (const int missing = checkInput(...))
    // return missing;", so 0 must stay reserved for a path that exists and is not a folder. Both
    // failures have already been reported through cli::fail when they return.
    const QFileInfo info(path);
    if (!info.exists())
        return cli::fail(QDir::toNativeSeparators(path), Message(msg::FileNotFound, path));
    if (info.isDir())
        return cli::fail(QDir::toNativeSeparators(path), Message(msg::CliIsAFolder));
    return 0;
}

// Two routes lead to the files. If the table reads, unpackToFolder writes the payloads and the
// manifest; if it does not, MifUnpacker cuts the records out. Exit codes tell the cases apart: 0
// for a finished unpack, 1 for a corrupted pack or a folder that could not be filled, 2 for a
// cut-out that stopped.
int runUnpack(const cli::CommandLine &line)
{
    const QStringList args = line.positional();
    const QString &mifPath = args[0];
    if (const int missing = checkInput(mifPath))
        return missing;
    // The result is kept even when the read fails, because its message is shown further down as
    // the reason for falling back to signatures.
    const Result<mif::MifModel> model = mif::MifModel::read(mifPath);
    // A table that reads well but names no slot ends here with exit code 1, before anything is
    // written. The list and render commands send the same file to the signature scan instead.
    if (model && model.value().slotCount() == 0) {
        cli::err(cli::text(MifUnpacker::corruptedMessage()));
        return 1;
    }
    if (model) {
        const Result<mif::UnpackedFolder> unpacked = mif::unpackToFolder(model.value(), args[1]);
        if (!unpacked)
            return cli::fail(QDir::toNativeSeparators(args[1]), unpacked.status(), 1);
        // Inexact parts are reported and do not count as a failure: the unpack is complete and the
        // command goes on to print its count and return 0.
        if (!unpacked.value().inexact.isEmpty())
            cli::say(QDir::toNativeSeparators(mifPath),
                     Message(msg::CliMifInexact, mif::kManifestName, unpacked.value().inexact));
        cli::out(cli::text(Message(msg::CliMifUnpacked, model.value().slotCount(),
                                   QDir::toNativeSeparators(args[1]))) +
                 u'\n');
        return 0;
    }
    // A file whose table cannot be read whole: the records are cut out by
    // their signatures, without a manifest to pack it back from.
    MifUnpacker unpacker;
    // The status is not tested at once, since failure() is needed first: a file without entries
    // gets the corrupted message, while other failures may come after some files were written.
    const Status unpacked = unpacker.unpack(mifPath, args[1]);
    // This note is given for a finished and for a stopped cut-out alike, so the user learns in
    // both cases that no manifest came with the files. With no entries there was nothing to cut
    // out and it would mislead.
    if (unpacker.failure() != MifUnpacker::Failure::NoEntries)
        cli::say(QDir::toNativeSeparators(mifPath),
                 Message(msg::CliMifCutOut, model.message(), mif::kManifestName));
    if (unpacker.failure() == MifUnpacker::Failure::NoEntries) {
        cli::err(cli::text(MifUnpacker::corruptedMessage()));
        return 1;
    }
    if (!unpacked) {
        cli::say(QDir::toNativeSeparators(mifPath), unpacked.message());
        // An entry with a file name counts as written. If five entries were found and three of
        // them have names, the message below reports 5 and 3, which tells the user how much of
        // OUTDIR can be used.
        qsizetype written = 0;
        for (const MifEntry &e : unpacker.entries())
            written += e.fileName.isEmpty() ? 0 : 1;
        cli::say(QDir::toNativeSeparators(mifPath),
                 Message(msg::CliMifStopped, unpacker.entryCount(), written));
        return 2;
    }
    cli::out(cli::text(Message(msg::CliMifUnpacked, unpacker.entryCount(),
                               QDir::toNativeSeparators(args[1]))) +
             u'\n');
    return 0;
}

// The folder becomes a MifModel through modelFromFolder and the model writes itself to target, so
// MifWriter, its depths and its SVG compression have no part in this route. A folder that cannot
// be read as a model and a target that cannot be written both give exit code 2.
int packFrom(const QString &folder, const QString &target)
{
    // isDir is false for a missing path and also for a plain file, so both end with the same
    // message.
    if (!QFileInfo(folder).isDir())
        return cli::fail(QDir::toNativeSeparators(folder), Message(msg::CliNoSuchFolder));
    const Result<mif::MifModel> model = mif::modelFromFolder(folder);
    if (!model)
        return cli::fail(QDir::toNativeSeparators(folder), model.status(), 2);
    if (const Status written = model.value().write(target); !written)
        return cli::fail(QDir::toNativeSeparators(target), written, 2);
    cli::out(cli::text(Message(msg::CliSaveComplete)) + u'\n');
    return 0;
}

// The icons come from one of three sources that exclude each other: --from, --list or the files
// named after the target. The checks at the top settle which one applies before the writer is
// touched, and the write to the target is the last step.
int runPack(const cli::CommandLine &line)
{
    const QString target = line.positional(0);
    // The first operand is the output, so "mif pack out.mif a.svg b.svg" leaves a.svg and b.svg
    // here, and "mif pack out.mif" leaves an empty list.
    const QStringList files = line.positional().mid(1);
    const QString depthText = line.value(QStringLiteral("depth"));
    const QString listPath = line.value(QStringLiteral("list"));
    const QString fromFolder = line.value(QStringLiteral("from"));
    const bool compress = line.isSet(QStringLiteral("compress-svg"));
    const QString cmd = line.path();
    if (!fromFolder.isEmpty()) {
        // packFrom receives just the folder and the target. Without this loop these options would
        // be dropped silently and the user would believe they had taken effect.
        for (const char *other : {"depth", "list", "compress-svg"}) {
            if (line.isSet(QLatin1String(other)))
                return cli::fail(cmd, Message(msg::CliOptionsTogether, QStringLiteral("--from"),
                                              QStringLiteral("--") + other));
        }
        if (!files.isEmpty())
            return cli::fail(cmd, Message(msg::CliUnexpectedArgument, files.first()));
        return packFrom(fromFolder, target);
    }
    // Together with the next check this leaves exactly one of listPath and files filled. The
    // branch on listPath below relies on that: its else part can assume at least one file.
    if (!listPath.isEmpty() && !files.isEmpty())
        return cli::fail(cmd, Message(msg::CliUnexpectedArgument, files.first()));
    if (listPath.isEmpty() && files.isEmpty())
        return cli::fail(cmd, Message(msg::CliMissingArgument, QStringLiteral("FILE...")));
    // --depth applies to files named on the command line, while a list file states the depth of
    // its own icons, so the two together would be ambiguous.
    if (!listPath.isEmpty() && !depthText.isEmpty())
        return cli::fail(cmd, Message(msg::CliOptionsTogether, QStringLiteral("--depth"),
                                      QStringLiteral("--list")));

    MifWriter writer;
    if (!listPath.isEmpty()) {
        if (const int missing = checkInput(listPath))
            return missing;
        if (const Status read = writer.addList(listPath); !read)
            return cli::fail(listPath, read, 2);
    } else {
        // One depth is parsed for the whole command and given to each file. Without --depth the
        // text is c32, which the help of the option also states, so change both together.
        auto depth = mif::parseDepthSwitch(depthText.isEmpty() ? QStringLiteral("c32") : depthText);
        if (!depth)
            return cli::fail(cmd, depth.status(), 2);
        // Holds each folder with a manifest once, so that ten icons from one unpacked folder bring
        // one warning and not ten.
        QStringList unpacked;
        for (const QString &f : files) {
            writer.addFile(f, depth.value());
            // The absolute path makes a relative and an absolute spelling of the same folder
            // compare equal in the contains test.
            const QString folder = QFileInfo(f).absolutePath();
            if (!unpacked.contains(folder) && QFileInfo::exists(folder + u'/' + mif::kManifestName))
                unpacked << folder;
        }
        // Files of an unpacked MIF packed one by one lose its ids and depths.
        for (const QString &folder : unpacked)
            cli::say(QDir::toNativeSeparators(folder),
                     Message(msg::CliMifHoldsManifest, QDir::toNativeSeparators(folder),
                             mif::kManifestName));
    }
    // Declared outside the if on purpose: its destructor deletes the folder, and the compressed
    // files placed there must still exist when writer.write runs. Moving it into the block would
    // remove them too early.
    QTemporaryDir compressed;
    if (compress) {
        // The temporary folder is created on each pack from files or a list, but its validity
        // matters just for compression, so a plain pack still works where no such folder can be
        // made.
        if (!compressed.isValid()) {
            cli::err(QStringLiteral("mif: ") + compressed.errorString());
            return 2;
        }
        // This works on the sources the writer already holds, so it has to come after addList or
        // the addFile loop and before the write.
        const mifwork::Compression compression =
            mifwork::compressSources(writer, compressed.path());
        if (!compression.status) {
            cli::err(QStringLiteral("mif: ") + compression.status.error());
            return 2;
        }
        // Icons that stayed uncompressed are named to the user, yet they do not stop the pack or
        // change its exit code.
        for (const QString &name : compression.uncompressed)
            cli::say(name, Message(msg::CliMifNotCompressed, name));
        // What the format cannot hold is a warning: the MIF is written all the same.
        for (const Message &loss : compression.losses)
            cli::say(QDir::toNativeSeparators(target), Message(msg::CliMifWarning, loss));
    }
    const Status written = writer.write(target);
    if (!written)
        return cli::fail(QDir::toNativeSeparators(target), written, 2);
    cli::out(cli::text(Message(msg::CliSaveComplete)) + u'\n');
    return 0;
}

// The listing of a file whose table is sound: every slot as mif.json names it.
int listModel(const mif::MifModel &model, bool json)
{
    // The JSON form comes straight from mif::describe, so a change to the text columns below does
    // not alter it.
    if (json) {
        cli::out(QString::fromUtf8(
            QJsonDocument(mif::describe(model, false)).toJson(QJsonDocument::Indented)));
        return 0;
    }
    QString text =
        QStringLiteral("   id  kind    type    depth  mask  ext        offset      size\n");
    // The walk goes over slots and not over records, so the lines follow slot order and a record
    // that two slots share would be listed twice, once under each id.
    for (int k = 0; k < model.slotCount(); ++k) {
        const mif::Slot s = model.slot(k);
        const mif::Entry &e = model.entries()[s.iconEntry];
        // Such an entry points at a bitmap of an .mbm and has no payload in this file. It must be
        // handled before e.record is used as an index into records().
        if (e.isMbm()) {
            text += QStringLiteral("%1  mbm     bitmap %2 of the .mbm\n")
                        .arg(s.iconId, 5)
                        .arg(e.bitmapIndex());
            continue;
        }
        const mif::Record &r = model.records()[e.record];
        // typeName and depthName give a JSON value that is either text or a number. Text is
        // printed as it is; a number, say 7, is printed as "7", so an unnamed code still shows in
        // the column.
        const auto name = [](const QJsonValue &v) {
            return v.isString() ? v.toString() : QString::number(v.toInteger());
        };
        // A negative width pads on the right and a positive one on the left: an id of 12 is
        // printed as three spaces and "12".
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

// The table is tried first because it alone gives ids. If it cannot be read or names no slot, the
// records found by a scan are listed instead, with a message that says why.
int runList(const cli::CommandLine &line)
{
    const QString mifPath = line.positional(0);
    const bool json = line.isSet(QStringLiteral("json"));
    if (const int missing = checkInput(mifPath))
        return missing;
    const Result<mif::MifModel> model = mif::MifModel::read(mifPath);
    if (model && model.value().slotCount() > 0)
        return listModel(model.value(), json);

    // A table that cannot be used: the records the scan finds, without ids.
    const MifListing listing = listMif(mifPath);
    // Nothing was found by either way. A failure other than "no entries" means the scan itself
    // went wrong and gives 2 with its reason; otherwise the file is taken as corrupted and gives
    // 1.
    if (listing.records.isEmpty()) {
        if (listing.failure != MifUnpacker::Failure::None &&
            listing.failure != MifUnpacker::Failure::NoEntries) {
            cli::err(QStringLiteral("mif: ") + listing.status.error());
            return 2;
        }
        // A caller that parses the output still gets a valid document with an empty array, while
        // the message and the exit code report the corruption.
        if (json)
            cli::out(QStringLiteral("{\"slots\": []}\n"));
        cli::err(cli::text(MifUnpacker::corruptedMessage()));
        return 1;
    }
    // At this point a model that converts to true was read but has no slots, so it carries no
    // error text and needs a message of its own.
    const QString problem =
        model ? cli::text(Message(msg::CliMifTableNamesNoIcon)) : cli::text(model.message());
    cli::say(QDir::toNativeSeparators(mifPath), Message(msg::CliMifTableNotUsedIds, problem));
    if (json) {
        // These objects have no id, since the scan cannot know one. The tableProblem field beside
        // them lets a reader tell this listing from one made from the table.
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
        // The first column is the position in the scan and not an icon id, hence the different
        // heading from listModel.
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
        // Checked after the output, so the records found before the failure are printed and exit
        // code 2 still marks the list as partial.
        cli::err(QStringLiteral("mif: ") + listing.status.error());
        return 2;
    }
    return 0;
}

// Drawing needs QtGui and QtSvg, which the other commands do without: it is
// loaded only when a render runs.
IconRenderFunction loadIconRenderer()
{
    // The loader returns an untyped function pointer, and the compiler cannot check this cast:
    // IconRenderFunction must match the signature the module exports. A null result stays null
    // through the cast, and runRender tests for it.
    return reinterpret_cast<IconRenderFunction>(cli::loadModuleFunction(
        kIconRenderModule, kIconRenderSymbol, QStringLiteral("mif render")));
}

// The work goes in stages: collect all payloads from the table or from a scan, load the drawing
// module, make the output folder, then draw one icon after another. An early failure therefore
// leaves no output folder behind.
int runRender(const cli::CommandLine &line)
{
    const QStringList paths = line.positional();
    const auto sized = line.number(QStringLiteral("size"), 1, 4096, 84);
    if (!sized)
        return cli::fail(line.path(), sized.status());
    const int size = sized.value();
    if (const int missing = checkInput(paths[0]))
        return missing;
    // Each payload with the name its kind gives it: the drawing judges text
    // SVG by its bytes, and the PNG is named as unpack names the payload.
    struct Payload
    {
        // The name has no extension, because entryFileName is given an empty one. The drawing loop
        // adds ".png" for the output and the extension found from the bytes for the renderer.
        QString name;
        QByteArray bytes;
        int bitmap = -1; // an .mbm reference: nothing to draw here
    };
    QList<Payload> payloads;
    const Result<mif::MifModel> model = mif::MifModel::read(paths[0]);
    if (model && model.value().slotCount() > 0) {
        for (int k = 0; k < model.value().slotCount(); ++k) {
            // A null record marks a slot that refers to an .mbm bitmap. Such a payload gets empty
            // bytes and the bitmap index, while a real record gets its bytes and -1, which is what
            // the drawing loop tests.
            const mif::Record *r = model.value().iconRecord(k);
            const mif::Entry &e = model.value().entries()[model.value().slot(k).iconEntry];
            // The name is built from the slot position k and not from the icon id, while the list
            // command shows the id.
            payloads.append({MifUnpacker::entryFileName(k, QString()),
                             r ? r->payload : QByteArray(), r ? -1 : e.bitmapIndex()});
        }
    } else {
        const MifListing listing = listMif(paths[0]);
        if (listing.records.isEmpty()) {
            cli::err(listing.failure == MifUnpacker::Failure::NoEntries
                         ? cli::text(MifUnpacker::corruptedMessage())
                         : QStringLiteral("mif: ") + listing.status.error());
            return listing.failure == MifUnpacker::Failure::NoEntries ? 1 : 2;
        }
        cli::say(QDir::toNativeSeparators(paths[0]),
                 Message(msg::CliMifTableNotUsedOrder,
                         model ? cli::text(Message(msg::CliMifTableNamesNoIcon))
                               : cli::text(model.message())));
        // The scan reports positions and lengths without the bytes, so the file is opened again to
        // fetch them.
        QFile file(paths[0]);
        if (!file.open(QIODevice::ReadOnly)) {
            return cli::fail(QDir::toNativeSeparators(paths[0]),
                             Message(msg::CannotReadFile, paths[0], file.errorString()));
        }
        for (const MifRecordInfo &r : listing.records) {
            QByteArray bytes;
            // Reading starts at offset and not at the headerOffset that the list command prints.
            // If the seek fails, bytes stays empty and the record still keeps its place in the
            // report.
            if (file.seek(r.entry.offset))
                bytes = file.read(r.entry.length);
            payloads.append({MifUnpacker::entryFileName(r.entry.index, QString()), bytes, -1});
        }
    }
    // Loaded after the input has proved usable and before the folder is made. The loader has
    // already printed its reasons when it returns null, so nothing more is said here.
    const IconRenderFunction render = loadIconRenderer();
    if (!render)
        return 1;
    if (!QDir().mkpath(paths[1]))
        return cli::fail(QDir::toNativeSeparators(paths[1]), Message(msg::CliCannotMakeFolder));
    // The .mbm references are left out of records. With ten slots, two of them bitmaps, and seven
    // icons drawn, the summary receives 7 and 8.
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
        // An icon that cannot be drawn does not stop the loop: its state goes into the report
        // line, it is missing from drawn, and the command still returns 0.
        if (render(p.bytes, named, size, QDir(paths[1]).filePath(p.name + QStringLiteral(".png")),
                   outcome))
            ++drawn;
        // All three texts go into one arg call, which fills them in a single pass, so a percent
        // sign inside the state is not taken for a placeholder.
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(p.name, outcome.kind.leftJustified(5), outcome.state);
    }
    cli::out(text);
    cli::out(cli::text(Message(msg::CliIconsDrawn, drawn, records)) + u'\n');
    return 0;
}

} // namespace

void cli::addMifCommands(QList<Command> &to)
{
    // The builders below capture this local lambda by copy with [=]. They are stored in the list
    // and run after this function has returned, so a capture by reference would dangle.
    const auto mifLine = [](const char *action, const char *operands, const char *summary) {
        return CommandLine(QStringLiteral("mif ") + QLatin1String(action),
                           QString::fromLatin1(operands), QString::fromLatin1(summary))
            .dataOption();
    };
    // runUnpack reads args[0] and args[1] without a test of its own, so the lower bound of two
    // operands has to stay.
    to.append({QStringLiteral("mif unpack"),
               [=] {
                   return mifLine("unpack", "FILE.mif OUTDIR",
                                  "the icons' payloads and OUTDIR/mif.json, which packs them back")
                       .operandCount(2, 2);
               },
               runUnpack});
    // One operand is enough because --from or --list can supply the icons, and -1 sets no upper
    // limit. runPack itself checks which combinations make sense.
    to.append(
        {QStringLiteral("mif pack"),
         [=] {
             return mifLine("pack", "OUT.mif [FILE...]",
                            "a MIF of icon files, of a list file, or of an unpacked folder")
                 .value(QStringLiteral("from"), QStringLiteral("DIR"),
                        QStringLiteral("the MIF that DIR/mif.json describes, byte for byte"))
                 .value(QStringLiteral("depth"), QStringLiteral("DEPTH"),
                        QStringLiteral("the colour depth of the files named (c32 unless given)"))
                 .value(QStringLiteral("list"), QStringLiteral("FILE.lst"),
                        QStringLiteral("the icons and depths a list file names"))
                 .flag(QStringLiteral("compress-svg"), QStringLiteral("pack SVG icons as SVGB"))
                 .operandCount(1, -1);
         },
         runPack});
    to.append({QStringLiteral("mif list"),
               [=] {
                   return mifLine("list", "FILE.mif", "the icons of a MIF: id, kind, depth, size")
                       .jsonOption()
                       .operandCount(1, 1);
               },
               runList});
    // The limits and the default in this help text repeat the numbers runRender passes to
    // line.number; change them together.
    to.append({QStringLiteral("mif render"),
               [=] {
                   return mifLine("render", "FILE.mif OUTDIR", "every icon drawn as a PNG")
                       .value(QStringLiteral("size"), QStringLiteral("N"),
                              QStringLiteral("pixels, 1 to 4096 (84 unless given)"))
                       .operandCount(2, 2);
               },
               runRender});
}
