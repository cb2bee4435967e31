// The interface between "quillon-cli mif render" and its drawing module.
#pragma once

#include <QByteArray>
#include <QString>

struct IconRenderOutcome
{
    QString kind;  // the picture's kind ("svg", "svgb", "png"...)
    QString state; // "drawn", or why not
};

// Draws one icon of a MIF at size x size pixels and writes it as a PNG;
// true when the file was written.
using IconRenderFunction = bool (*)(const QByteArray &payload, const QString &name, int size,
                                    const QString &pngPath, IconRenderOutcome &outcome);

inline constexpr char kIconRenderModule[] = "quillon-iconrender";
inline constexpr char kIconRenderSymbol[] = "quillonRenderIcon";
