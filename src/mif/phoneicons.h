// The MIF files behind the phone's own icons of one open document: a phone
// path such as z:\resource\apps\matrixmenudata.mif found, without regard to
// letter case, in the opened firmware folder (Resource/apps, ROFS*/resource/
// apps ...), among the entries of the opened zip, or among the packs staged
// for the next save. Each MIF is read once and kept for the document's
// lifetime; the session makes a new object for every document.
#pragma once

#include "base/result.h"
#include "document/tilebuilder.h"
#include "mif/mifmodel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

// The payload an icon id names in a MIF: offset-table entry id - 16384 (in
// version 1 files, which hold one entry per icon, half of that).
Result<QByteArray> mifPayloadOfId(const mif::MifModel &mif, int iconId);
// The offset-table entry an id names, or -1 when the table has no such entry.
int mifTableEntryOfId(const mif::MifModel &mif, int iconId);

struct PhoneIconPayloads
{
    QByteArray icon;
    QByteArray mask; // empty when the mask is the icon itself (its own alpha)
    QString mifPath; // where the MIF was found, for the user
};

class PhoneIconFiles
{
public:
    // A pack chosen for the menu and staged for the next save.
    struct StagedPack
    {
        QString phonePath; // Resource\apps\a.mif
        QString hostPath;  // the staged copy
    };
    struct Sources
    {
        // The opened folder and the menu file's path: the firmware trees
        // around them are searched.
        QStringList paths;
        QString zipPath; // the opened zip archive, if any
        QList<StagedPack> staged;
    };

    PhoneIconFiles() = default;
    explicit PhoneIconFiles(Sources sources);
    PhoneIconFiles(const PhoneIconFiles &) = delete;
    PhoneIconFiles &operator=(const PhoneIconFiles &) = delete;

    const Sources &sources() const { return m_sources; }
    bool empty() const
    {
        return m_sources.paths.isEmpty() && m_sources.zipPath.isEmpty() &&
               m_sources.staged.isEmpty();
    }

    // The icon and mask payloads of ref, or why there are none (no such MIF
    // here, an id outside its table, an icon kept in a companion .mbm ...).
    // Safe to call from several threads.
    Result<PhoneIconPayloads> payloads(const PhoneIconRef &ref) const;

    // The firmware roots searched for a MIF (for tests and messages).
    QStringList treeRoots() const;

private:
    struct Mif
    {
        Status status;
        mif::MifModel model;
        QString where;
    };
    Mif find(const QString &iconFile) const;

    Sources m_sources;
    QStringList m_roots;
    mutable QMutex m_mutex;
    mutable QHash<QString, std::shared_ptr<const Mif>> m_mifs; // by the case-folded icon_file
};
