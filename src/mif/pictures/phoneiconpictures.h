// The phone's own icons as tiles show them: drawn once per document and
// size from the payloads PhoneIconFiles finds, with their masks applied,
// and drawn on a worker thread so that entering a folder never waits for a
// MIF to be read or an icon to be drawn. A tile whose icon is not drawn yet
// shows its usual picture until imagesArrived() says the icon is there.
#pragma once

#include "document/tilebuilder.h"
#include "mif/phoneicons.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <memory>

// The icon of payloads at size × size with the mask applied (a separate mask
// payload: its alpha, or for an opaque mask its grey level, scales the
// icon's alpha); null when the icon does not draw.
QImage drawPhoneIcon(const PhoneIconPayloads &payloads, int size);

class PhoneIconPictures : public QObject
{
    Q_OBJECT
public:
    explicit PhoneIconPictures(QObject *parent = nullptr);
    ~PhoneIconPictures() override;

    // The document's files; a different object forgets every drawn icon.
    void setFiles(std::shared_ptr<const PhoneIconFiles> files);
    const std::shared_ptr<const PhoneIconFiles> &files() const { return m_files; }

    // The drawn icon, or null. *known tells a drawn icon or one that cannot
    // be drawn (no MIF, no such id) from one not drawn yet.
    TileImage find(const PhoneIconRef &ref, int size, bool *known = nullptr) const;
    // Queues ref for drawing at size unless it is known or queued already.
    void request(const PhoneIconRef &ref, int size);
    // Starts drawing what is queued (no-op when nothing is or a worker runs).
    void start();
    // Draws what is queued before returning (the command line, tests).
    void drawQueuedNow();
    bool busy() const { return m_running; }

signals:
    // Newly drawn icons are there to find.
    void imagesArrived();

private:
    struct Job
    {
        PhoneIconRef ref;
        int size = 0;
        QString key;
    };
    static QString keyOf(const PhoneIconRef &ref, int size);
    void deliver(quint64 generation, const QList<QPair<QString, TileImage>> &images);

    std::shared_ptr<const PhoneIconFiles> m_files;
    QHash<QString, TileImage> m_images; // a null image: cannot be drawn
    QList<Job> m_queue;
    QSet<QString> m_queued;
    quint64 m_generation = 0;
    bool m_running = false;
    QThreadPool m_pool;
};

// The editor's tile pictures with the phone's own icons in front: a tile
// whose icon is drawn shows it; one not drawn yet is queued and shows its
// usual picture meanwhile.
class PhoneIconTileSource : public TilePictureSource
{
public:
    PhoneIconTileSource(const TilePictureSource &base, PhoneIconPictures &pictures, int size)
        : m_base(base)
        , m_pictures(pictures)
        , m_size(size)
    {
    }
    bool setArchivePicture(TileView &tile, const IconArchive::Entry &entry) const override
    {
        return m_base.setArchivePicture(tile, entry);
    }
    void setBuiltInPicture(TileView &tile, bool grey) const override
    {
        m_base.setBuiltInPicture(tile, grey);
    }
    void greyArchivePicture(TileView &tile) const override { m_base.greyArchivePicture(tile); }
    bool setPhonePicture(TileView &tile) const override;

private:
    const TilePictureSource &m_base;
    PhoneIconPictures &m_pictures;
    int m_size;
};

// Gives views built before their phone icons were drawn (or drawn at another
// size) the icons drawn since at size (greyed where the tile is); the
// indexes of the views changed.
QList<int> takeArrivedPhoneIcons(QVector<TileView> &views, const PhoneIconPictures &pictures,
                                 int size, const TilePictureSource &base);
