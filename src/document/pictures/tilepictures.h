// Tile pictures as the editor draws them: archive entries decoded, the
// built-in pictures and their grey copies. The only part of the core that
// needs QtGui; it lives in quillon_pictures, which the command line does not
// link.
#pragma once

#include "document/tilebuilder.h"

#include <QImage>

// The decoder the editor gives TileBuilder; one for the whole program.
const TilePictureSource &tilePictures();

// The picture of an archive entry (PNG for ".png", JPEG otherwise); null when
// it does not decode.
QImage decodeArchivePicture(const IconArchive::Entry &entry);
// A built-in picture; null for TilePicture::Archive.
QImage builtInPicture(TilePicture picture);
// Grey copy: Y = round(0.3 R + 0.59 G + 0.11 B) in all three channels.
QImage greyImage(const QImage &image); // BlackWhite
// What a tile shows; null when it was built without a picture source.
QImage tileImage(const TileView &tile);
