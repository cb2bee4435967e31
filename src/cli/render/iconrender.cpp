// The drawing half of "quillon-cli mif render", built as a module that the
// command loads when it runs: the other commands start without QtGui, QtSvg,
// D-Bus and fontconfig.
#include "cli/render/iconrender.h"

#include "base/textcodec.h"
#include "mif/pictures/iconpicture.h"

#include <QSaveFile>

extern "C" Q_DECL_EXPORT bool quillonRenderIcon(const QByteArray &payload, const QString &name,
                                                int size, const QString &pngPath,
                                                IconRenderOutcome &outcome)
{
    const iconpicture::Picture picture = iconpicture::draw(payload, name, size);
    outcome.kind = picture.kind;
    if (picture.image.isNull()) {
        outcome.state = QStringLiteral("not drawn: ") + picture.status;
        if (!picture.reason.isEmpty())
            outcome.state += QStringLiteral(" (") + picture.reason + u')';
        return false;
    }
    QSaveFile png(pngPath);
    if (!png.open(QIODevice::WriteOnly) || !picture.image.save(&png, "PNG")) {
        outcome.state = QStringLiteral("not written: ") + png.errorString();
        return false;
    }
    if (Status committed = textcodec::commitFlushed(png); !committed) {
        outcome.state = QStringLiteral("not written: ") + committed.error();
        return false;
    }
    outcome.state = QStringLiteral("drawn");
    return true;
}
