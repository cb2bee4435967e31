// The unpacked form of a MIF: one file per record payload beside mif.json,
// which names the file header's version and every slot in table order (its
// id, a record with type, depths, animated flag and payload file, or a bitmap
// of the companion .mbm). Packing the folder again gives the MIF back byte
// for byte; `mif list --json` prints the same description.
#pragma once

#include "base/result.h"
#include "mif/mifmodel.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>

namespace mif {

inline const QString kManifestName = QStringLiteral("mif.json");

// Depth and type names as the packer's switches spell them ("c16", "8",
// "svg"); a value without a name stays a number.
QJsonValue depthName(quint32 mode);
QJsonValue typeName(quint32 type);

// The description of every slot. With files, each record names the payload
// file unpack writes for it; without, each gives its place in the file
// (offset, size) and the payload's extension instead.
QJsonObject describe(const MifModel &model, bool withFiles);

struct UnpackedFolder
{
    int files = 0;
    // Empty when mif.json gives the MIF back byte for byte; else why not.
    Message inexact;
};

// Writes one icon file of an unpacked folder or a work folder, which hold
// hundreds: a new file plainly, without the sync that an atomic save costs
// per file (each is made from a model still in memory), a new file left
// short by a failure removed; a file already there atomically, so that a
// failed replacement keeps it.
Status writeIconFile(const QString &path, const QByteArray &bytes);

// The files beside mif.json, by name: payloads and the bytes between them.
QHash<QString, QByteArray> manifestFiles(const MifModel &model);

// Writes the payload files and mif.json into folder (made with its parents).
Result<UnpackedFolder> unpackToFolder(const MifModel &model, const QString &folder);

// Builds the MIF that mif.json in folder describes, reading its payload files.
Result<MifModel> modelFromFolder(const QString &folder);
Result<MifModel>
modelFromDescription(const QJsonObject &description,
                     const std::function<Result<QByteArray>(const QString &)> &file);

} // namespace mif
