/*
 * Turns icon references into drawn tile images and caches them by file, ids and size. request()
 * queues what find() does not know, start() hands the whole queue to one worker, and the worker
 * posts results back in groups for deliver() to store and announce. The worker never touches the
 * cache, the queue or the flags: it works on its own copies of the jobs, the files pointer and the
 * generation number. setFiles() must come before request(), which ignores everything while there
 * are no files.
 */
#include "mif/pictures/phoneiconpictures.h"

#include "mif/pictures/iconpicture.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

namespace {

// The mask's strength at each pixel: its alpha where it has any
// transparency (a vector mask drawn on nothing), else its grey level (a
// bitmap mask, white showing the icon).
QImage maskLevels(const QImage &mask)
{
    const QImage argb = mask.convertToFormat(QImage::Format_ARGB32);
    // One pixel below full alpha decides for the whole mask. An opaque black pixel then counts as
    // 255, while in a fully opaque mask it counts as 0.
    bool transparent = false;
    for (int y = 0; y < argb.height() && !transparent; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255) {
                transparent = true;
                break;
            }
        }
    }
    QImage levels(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = levels.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            out[x] = uchar(transparent ? qAlpha(line[x]) : qGray(line[x]));
    }
    return levels;
}

} // namespace

QImage drawPhoneIcon(const PhoneIconPayloads &payloads, int size)
{
    // A name ending in .svg lets SVG text be told from other payloads.
    const iconpicture::Picture icon =
        iconpicture::draw(payloads.icon, QStringLiteral("icon.svg"), size);
    if (icon.image.isNull())
        return {};
    // Premultiplied, so that the mask can scale all four channels by the same factor and the pixel
    // stays valid.
    QImage image = icon.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (payloads.mask.isEmpty())
        return image;
    const iconpicture::Picture mask =
        iconpicture::draw(payloads.mask, QStringLiteral("mask.svg"), size);
    if (mask.image.isNull())
        return image; // an undrawable mask hides nothing
    // scaled() ignores the aspect ratio by default, so the levels get exactly the icon's size and
    // both can be indexed alike below.
    const QImage levels = maskLevels(mask.image.scaled(image.size()));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *m = levels.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int k = m[x];
            const QRgb p = line[x];
            // With k = 128, alpha 200 becomes 100 and a red of 100 becomes 50; no colour can rise
            // above its alpha.
            line[x] = qRgba(qRed(p) * k / 255, qGreen(p) * k / 255, qBlue(p) * k / 255,
                            qAlpha(p) * k / 255);
        }
    }
    return image;
}

PhoneIconPictures::PhoneIconPictures(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

PhoneIconPictures::~PhoneIconPictures()
{
    // The worker posts to this object: it must be done before the object goes.
    m_pool.waitForDone();
}

// Trimming and case folding let spellings of one file name share a picture; the size is part of
// the key because each size is drawn separately.
QString PhoneIconPictures::keyOf(const PhoneIconRef &ref, int size)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(ref.iconFile.trimmed().toCaseFolded())
        .arg(ref.iconId)
        .arg(ref.maskId)
        .arg(size);
}

void PhoneIconPictures::setFiles(std::shared_ptr<const PhoneIconFiles> files)
{
    if (files == m_files)
        return;
    // m_running is left alone: a worker still busy with the old files ends by calling start(),
    // which picks up what was queued for the new ones.
    m_files = std::move(files);
    m_images.clear();
    m_queue.clear();
    m_queued.clear();
    ++m_generation; // what a running worker still brings is dropped
}

TileImage PhoneIconPictures::find(const PhoneIconRef &ref, int size, bool *known) const
{
    const auto it = m_images.constFind(keyOf(ref, size));
    if (known)
        *known = it != m_images.constEnd();
    return it == m_images.constEnd() ? TileImage() : it.value();
}

void PhoneIconPictures::request(const PhoneIconRef &ref, int size)
{
    if (!m_files || m_files->empty() || !ref.valid() || size <= 0)
        return;
    const QString key = keyOf(ref, size);
    if (m_images.contains(key) || m_queued.contains(key))
        return;
    // The key stays here until the picture is stored, even after start() has emptied m_queue, so
    // an icon being drawn is not queued again.
    m_queued.insert(key);
    m_queue.append({ref, size, key});
}

void PhoneIconPictures::start()
{
    // An empty queue must not reach the worker: m_running is reset only by the batch that holds
    // the last job.
    if (m_running || m_queue.isEmpty() || !m_files)
        return;
    m_running = true;
    const QList<Job> jobs = std::exchange(m_queue, {});
    // This copy keeps the files alive for the worker if setFiles() replaces them meanwhile.
    const std::shared_ptr<const PhoneIconFiles> files = m_files;
    const quint64 generation = m_generation;
    m_pool.start([this, jobs, files, generation] {
        QList<QPair<QString, TileImage>> done;
        QElapsedTimer sincePost;
        sincePost.start();
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            const Job &job = jobs[i];
            TileImage image;
            if (const Result<PhoneIconPayloads> p = files->payloads(job.ref)) {
                QImage drawn = drawPhoneIcon(p.value(), job.size);
                if (!drawn.isNull())
                    image = std::make_shared<const QImage>(std::move(drawn));
            }
            // A failed icon is stored too, as a null image, so it becomes known and is not
            // requested again.
            done.append({job.key, image});
            // Icons reach the grid in small groups, not one redraw each.
            if (sincePost.elapsed() >= 30 || i + 1 == jobs.size()) {
                // The last job always posts, however little time has passed. At 8 ms an icon, the
                // others go out in groups of four.
                const bool last = i + 1 == jobs.size();
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, batch = std::exchange(done, {}), last] {
                        deliver(generation, batch);
                        // This runs even when deliver() dropped the batch, and after its signal,
                        // so requests made by listeners are drawn next.
                        if (last) {
                            m_running = false;
                            start();
                        }
                    },
                    Qt::QueuedConnection);
                sincePost.restart();
            }
        }
    });
}

void PhoneIconPictures::deliver(quint64 generation, const QList<QPair<QString, TileImage>> &images)
{
    // Keys do not tell one document from another, so a late batch would otherwise pass for the new
    // document's icons.
    if (generation != m_generation)
        return;
    for (const auto &[key, image] : images) {
        m_images.insert(key, image);
        m_queued.remove(key);
    }
    emit imagesArrived();
}

// Draws in the calling thread and emits no signal. Jobs a worker has already taken are not in the
// queue and are not waited for.
void PhoneIconPictures::drawQueuedNow()
{
    if (!m_files)
        return;
    const QList<Job> jobs = std::exchange(m_queue, {});
    for (const Job &job : jobs) {
        TileImage image;
        if (const Result<PhoneIconPayloads> p = m_files->payloads(job.ref)) {
            QImage drawn = drawPhoneIcon(p.value(), job.size);
            if (!drawn.isNull())
                image = std::make_shared<const QImage>(std::move(drawn));
        }
        m_images.insert(job.key, image);
        m_queued.remove(job.key);
    }
}

// False means either not drawn yet or not drawable; only the first is queued. Queuing does not
// start the worker, so start() has to be called after the tiles are built.
bool PhoneIconTileSource::setPhonePicture(TileView &tile) const
{
    bool known = false;
    TileImage image = m_pictures.find(tile.phoneIcon, m_size, &known);
    if (!known)
        m_pictures.request(tile.phoneIcon, m_size);
    if (!image)
        return false;
    tile.image = std::move(image);
    return true;
}

QList<int> takeArrivedPhoneIcons(QVector<TileView> &views, const PhoneIconPictures &pictures,
                                 int size, const TilePictureSource &base)
{
    QList<int> changed;
    for (int i = 0; i < views.size(); ++i) {
        TileView &view = views[i];
        // A phone icon drawn at another tile size is drawn again at this one.
        if (!view.phoneIcon.valid() ||
            (view.picture == TilePicture::Phone && view.image && view.image->width() == size))
            continue;
        // Pending and undrawable icons both come back null here, and the view keeps the picture it
        // has.
        TileImage image = pictures.find(view.phoneIcon, size);
        if (!image)
            continue;
        view.picture = TilePicture::Phone;
        view.image = std::move(image);
        if (view.greyed)
            base.greyArchivePicture(view);
        changed << i;
    }
    return changed;
}
