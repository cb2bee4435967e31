// The MIF manager's model: the open pack as a MIF model (ids from its
// offset table) and a work folder that shows each icon as a file, for the
// system's viewers and for copying. Every edit goes through the model, so
// the saved file changes only where the user changed it; the window shows
// what this class says and keeps nothing of its own.
#pragma once

#include "base/result.h"
#include "mif/mifmodel.h"
#include "mif/mifworkfolder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace mifwork {

struct TileInfo
{
    enum class Kind { Icon, Placeholder, Mbm };
    int slot = 0;
    int iconId = 0;
    Kind kind = Kind::Icon;
    int bitmapIndex = -1; // for Mbm: the bitmap of the companion .mbm
    quint32 type = 0;     // the record's type field
    QByteArray payload;
    QString file; // the icon's file in the work folder; empty for Mbm
};

// "c32" and "8" (or "0" for no mask) as the record's depth fields.
Result<mif::IconDepth> depthOf(const QString &depth, const QString &maskDepth);

// The payload and record type of an icon file the pack can hold: SVG text,
// SVGB or NVG, judged by the bytes; BMP only in place of a bitmap record
// (replacing, with replacedType 0). Anything else is refused with the reason.
struct Picture
{
    quint32 type = 0;
    QByteArray payload;
};
Result<Picture> pictureFromFile(const QString &path, int replacedType = -1);

class MifPack
{
public:
    explicit MifPack(const QString &workRoot);
    ~MifPack(); // removes the work folder
    MifPack(const MifPack &) = delete;
    MifPack &operator=(const MifPack &) = delete;

    void setWorkRoot(const QString &root) { m_workRoot = root; }
    // Shown and exported SVGB icons as SVG text; the pack keeps their bytes.
    void setConvertSvgb(bool on) { m_convertSvgb = on; }

    // Opens a MIF. One whose table cannot be read whole is opened from the
    // records its bytes hold, renumbered in file order: recovered() is then
    // true, and it is never saved over the file it came from.
    Status open(const QString &mifPath);
    // Starts a pack from the icon files of a folder, in listing order; the
    // files the pack cannot hold are named in skipped.
    struct FolderLoad
    {
        Status status;
        QList<Message> skipped;
    };
    FolderLoad loadFolder(const QString &folder, const mif::IconDepth &depth);
    // An empty pack named after its work folder (NewMif, NewMif2 ...).
    Status startNew();
    // Removes the work folder and forgets the pack.
    Status clear();

    bool isOpen() const { return !m_workFolder.isEmpty(); }
    int tileCount() const { return m_model.slotCount(); }
    TileInfo tile(int slot) const;
    const mif::MifModel &model() const { return m_model; }
    QString mifPath() const { return m_mifPath; }
    QString workFolder() const { return m_workFolder; }
    bool saved() const { return m_saved; }
    bool recovered() const { return m_recovered; }
    Message recoveryReason() const { return m_recoveryReason; }

    // The edits: each reports a failed file operation and then changes
    // nothing. Only icon records take them; an .mbm reference stays.
    Result<int> add(const QString &source, const mif::IconDepth &depth);
    Status replace(int slot, const QString &source);
    // The icon becomes an empty placeholder: every other id stays.
    Status clearSlot(int slot);
    // The slot goes; later icons move down by one place (two ids).
    Status closeGap(int slot);

    // Whether saving to target replaces an existing file (the window asks).
    static bool wouldReplace(const QString &target);
    struct SaveRequest
    {
        QString target;
        bool compressSvg = false; // SVG text the user added or replaced becomes SVGB
        std::function<bool()> stopRequested;
        std::function<void(int done, int total)> progress;
    };
    PackReport save(const SaveRequest &request);

    // The same save in three steps, so that the middle one, which works on
    // a copy of its own, may run on another thread while the pack is left
    // alone: prepare (refusals), run (compression and the write), finish
    // (the pack becomes the file written).
    struct SaveJob
    {
        QString target;
        bool compressSvg = false;
        mif::MifModel model;
        Status refused;
    };
    SaveJob prepareSave(const QString &target, bool compressSvg) const;
    static PackReport runSave(SaveJob &job, const std::function<bool()> &stopRequested,
                              const std::function<void(int done, int total)> &progress);
    void finishSave(SaveJob &job, const PackReport &report);

private:
    Status makeWorkFolder(const QString &baseName);
    Status exportAll();
    // The work-folder file for a slot's payload, and its bytes.
    QString fileNameFor(int slot, const QByteArray &payload, QByteArray *shown) const;
    Status setSlotPayload(int slot, quint32 type, const QByteArray &payload);

    QString m_workRoot;
    QString m_workFolder;
    QString m_mifPath;
    QString m_openedPath; // the file read, "" for a new pack
    mif::MifModel m_model;
    QStringList m_files; // per slot, empty for .mbm references
    bool m_saved = true;
    bool m_recovered = false;
    Message m_recoveryReason;
    bool m_convertSvgb = true;
};

} // namespace mifwork
