// The phone platform's binary SVG-Tiny: the numbers and names shared by the
// decoder (SVGB to SVG text) and the encoder (SVG text to SVGB).
#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>
#include <QtGlobal>

namespace svgb {

// The four magics say how numbers and colours are stored.
constexpr quint32 kMagicFloatBgr = 0x03FA56CC;
constexpr quint32 kMagicFixedBgr = 0x03FA56CD;
constexpr quint32 kMagicFixedRgb = 0x03FA56CE; // what the platform's packer writes
constexpr quint32 kMagicFloatRgb = 0x03FA56CF;

constexpr quint16 kEndOfAttributes = 0x03E8;
constexpr quint8 kCdata = 0xFD;
constexpr quint8 kEndElement = 0xFE;
constexpr quint8 kEndOfFile = 0xFF;

constexpr quint32 kColourNone = 0x01FFFFFF;
constexpr quint32 kColourCurrent = 0x02FFFFFF;

// Element ids of the format.
enum Element : int {
    ElSvg = 0,
    ElDefs = 3,
    ElG = 11,
    ElSwitch = 15,
    ElA = 18,
    ElImage = 22,
    ElText = 25,
    ElUse = 26,
    ElCircle = 27,
    ElEllipse = 28,
    ElLine = 29,
    ElPath = 30,
    ElPolygon = 31,
    ElPolyline = 32,
    ElRect = 33,
    ElAnimate = 34,
    ElAnimateColor = 35,
    ElAnimateMotion = 36,
    ElAnimateTransform = 37,
    ElSet = 38,
    ElMpath = 39,
    ElLinearGradient = 40,
    ElRadialGradient = 41,
    ElStop = 42,
    ElDiscard = 45,
    ElSolidColor = 46,
    ElAnimation = 47,
    ElLast = 49,
};

// Attribute ids whose value layout the encoder writes.
enum Attribute : int {
    AtFill = 0,
    AtStroke = 1,
    AtStrokeWidth = 2,
    AtVisibility = 3,
    AtFontFamily = 4,
    AtFontSize = 5,
    AtFontStyle = 6,
    AtFontWeight = 7,
    AtStrokeDasharray = 8,
    AtDisplay = 9,
    AtFillRule = 10,
    AtStrokeLinecap = 11,
    AtStrokeLinejoin = 12,
    AtStrokeDashoffset = 13,
    AtStrokeMiterlimit = 14,
    AtColor = 15,
    AtTextAnchor = 16,
    AtTextDecoration = 17,
    AtFillOpacity = 22,
    AtStrokeOpacity = 23,
    AtOpacity = 24,
    AtWidth = 26,
    AtHeight = 27,
    AtR = 28,
    AtRx = 29,
    AtRy = 30,
    AtCx = 46,
    AtCy = 47,
    AtY = 48,
    AtX = 49,
    AtY1 = 50,
    AtY2 = 51,
    AtX1 = 52,
    AtX2 = 53,
    AtTransform = 66,
    AtVersion = 76,
    AtPoints = 78,
    AtD = 79,
    AtStopColor = 81,
    AtFx = 82,
    AtFy = 83,
    AtOffset = 84,
    AtSpreadMethod = 85,
    AtGradientUnits = 86,
    AtStopOpacity = 87,
    AtViewBox = 88,
    AtBaseProfile = 89,
    AtZoomAndPan = 90,
    AtPreserveAspectRatio = 91,
    AtId = 92,
    AtXmlSpace = 95,
    AtXlinkHref = 109,
    AtGradientTransform = 123,
    AtEmbeddedHref = 136,
    AtLastNamed = 163,
};

// Path segment codes: every one absolute.
enum PathCode : quint8 { PathMove = 0, PathLine = 1, PathQuad = 2, PathCubic = 3, PathClose = 4 };
int numbersOfPathCode(quint8 code); // -1 for an unknown code

// The SVG name of an element or attribute id; empty for ids the format
// leaves unused.
QLatin1StringView elementName(int id);
QLatin1StringView attributeName(int id);
// The id of an SVG element name, or -1.
int elementId(QStringView name);

// True when the bytes start with one of the four magics.
bool isSvgb(QByteArrayView bytes);
bool usesFloat(quint32 magic);
bool storesBgr(quint32 magic);

// Enum texts of the integer-coded attributes, indexed by the stored value
// (an empty text marks a value the format does not use).
QLatin1StringView enumText(int attributeId, int value);
// The stored value of an enum text, or -1.
int enumValue(int attributeId, QStringView text);

} // namespace svgb
