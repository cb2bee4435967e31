/*
 * Translates between the numeric ids of the binary format and SVG names, using constant tables in
 * which an entry's position is its id. Element names and enum texts can be looked up in both
 * directions, attribute names only from id to name. The magic checks and path code sizes stand
 * beside these lookups. Nothing here keeps mutable state, so calls may come in any order, but the
 * magic predicates mean something only for a value that isSvgb would accept.
 */
#include "mif/svgbformat.h"

#include <QtEndian>
#include <array>
#include <initializer_list>

namespace svgb {

namespace {

// Empty entries hold the places of ids 5 and 14. Dropping one would still compile, because the
// size is fixed, but would shift every later name by one.
constexpr std::array<const char *, ElLast + 1> kElementNames = {
    "svg",
    "altGlyph",
    "altGlyphDef",
    "defs",
    "desc",
    "",
    "metadata",
    "title",
    "font-face-name",
    "font-face-src",
    "font-face-uri",
    "g",
    "glyphRef",
    "vkern",
    "",
    "switch",
    "view",
    "hkern",
    "a",
    "font",
    "font-face",
    "glyph",
    "image",
    "missing-glyph",
    "style",
    "text",
    "use",
    "circle",
    "ellipse",
    "line",
    "path",
    "polygon",
    "polyline",
    "rect",
    "animate",
    "animateColor",
    "animateMotion",
    "animateTransform",
    "set",
    "mpath",
    "linearGradient",
    "radialGradient",
    "stop",
    "script",
    "textArea",
    "discard",
    "solidColor",
    "animation",
    "audio",
    "foreignObject",
};

// Several names occur under more than one id: fill is 0, 68 and 135. A search by name would
// therefore be ambiguous, and callers must pick the id themselves.
constexpr std::array<const char *, 138> kAttributeNames = {
    "fill", "stroke", "stroke-width", "visibility", "font-family", "font-size", "font-style",
    "font-weight", "stroke-dasharray", "display", "fill-rule", "stroke-linecap", "stroke-linejoin",
    "stroke-dashoffset", "stroke-miterlimit", "color", "text-anchor", "text-decoration",
    "color-interpolation", "color-rendering", "letter-spacing", "word-spacing", "fill-opacity",
    "stroke-opacity", "opacity", "textLength",
    // 26
    "width", "height", "r", "rx", "ry", "horiz-adv-x", "horiz-origin-x", "horiz-origin-y", "ascent",
    "descent", "alphabetic", "underline-position", "underline-thickness", "overline-position",
    "overline-thickness", "strikethrough-position", "strikethrough-thickness", "units-per-em",
    "word-spacing", "letter-spacing", "cx", "cy", "y", "x", "y1", "y2", "x1", "x2", "k", "g1", "g2",
    "u1", "u2", "unicode", "glyph-name", "lang", "text-decoration", "text-anchor", "rotate", "",
    "transform", "style", "fill", "stroke", "color", "from", "to", "by", "attributeName",
    "pathLength", "version", "stroke-width", "points", "d", "type", "stop-color", "fx", "fy",
    "offset", "spreadMethod", "gradientUnits", "stop-opacity", "viewBox", "baseProfile",
    "zoomAndPan", "preserveAspectRatio", "id", "xml:base", "xml:lang", "xml:space",
    "requiredExtensions", "requiredFeatures", "systemLanguage", "dx", "dy", "media", "title",
    "xlink:actuate", "xlink:arcrole", "xlink:role", "xlink:show", "xlink:title", "xlink:type",
    "xlink:href", "begin", "dur", "repeatCount", "repeatDur", "end", "restart", "accumulate",
    "additive", "keySplines", "keyTimes", "calcMode", "path", "path", "gradientTransform",
    "transform", "target", "solid-opacity", "syncBehaviorDefault", "syncToleranceDefault",
    "syncBehavior", "syncTolerance", "syncMaster", "initialVisibility", "volume", "audio-level",
    "fill", "xlink:href", "end",
    // 138
};

// Ties one attribute id to its texts, where the index of a text is its stored value.
struct EnumTable
{
    int attribute;
    // The list does not own its strings' array. That array lasts as long as kEnums because the
    // entries are aggregate-initialised; giving this struct a constructor would leave the list
    // dangling.
    std::initializer_list<const char *> texts;
};

// Padding keeps later texts at their stored values: display "none" is 16 and visibility "collapse"
// is 3. Tables belong to ids, not names, so text-anchor has one as 16 but not as 63. Ids 115 and
// 120 are restart and calcMode.
const EnumTable kEnums[] = {
    {AtVisibility, {"visible", "hidden", "", "collapse"}},
    {AtFontStyle, {"normal", "italic", "oblique", "inherit"}},
    {AtFontWeight,
     {"normal", "bold", "bolder", "lighter", "100", "200", "300", "400", "500", "600", "700", "800",
      "900", "inherit"}},
    {AtDisplay, {"inline", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "none"}},
    {AtTextAnchor, {"start", "middle", "end"}},
    {AtTextDecoration, {"none", "underline", "overline", "line-through"}},
    {AtSpreadMethod, {"pad", "reflect", "repeat"}},
    {AtGradientUnits, {"userSpaceOnUse", "objectBoundingBox"}},
    {AtZoomAndPan, {"disable", "magnify"}},
    {115, {"always", "whenNotActive", "never"}},
    {120, {"discrete", "linear", "paced", "spline"}},
};

const EnumTable *enumTable(int attributeId)
{
    for (const EnumTable &table : kEnums) {
        if (table.attribute == attributeId)
            return &table;
    }
    return nullptr;
}

} // namespace

// Counts single coordinates, not points: a cubic has two control points and an end point, hence 6.
// Close yields 0, a valid count, so test for a negative result to detect failure.
int numbersOfPathCode(quint8 code)
{
    switch (code) {
    case PathMove:
    case PathLine:
        return 2;
    case PathQuad:
        return 4;
    case PathCubic:
        return 6;
    case PathClose:
        return 0;
    default:
        return -1;
    }
}

QLatin1StringView elementName(int id)
{
    if (id < 0 || id > ElLast)
        return {};
    return QLatin1StringView(kElementNames[size_t(id)]);
}

QLatin1StringView attributeName(int id)
{
    // This id lies far beyond the table's last index, 137, so it must be handled before the range
    // check, which would return an empty name.
    if (id == AtLastNamed)
        return QLatin1StringView("values");
    if (id < 0 || id >= int(kAttributeNames.size()))
        return {};
    return QLatin1StringView(kAttributeNames[size_t(id)]);
}

int elementId(QStringView name)
{
    for (int id = 0; id <= ElLast; ++id) {
        // Without the empty check, an empty name would match the unused entry at id 5. The
        // comparison is case-sensitive.
        if (!name.isEmpty() && name == QLatin1StringView(kElementNames[size_t(id)]))
            return id;
    }
    return -1;
}

bool isSvgb(QByteArrayView bytes)
{
    if (bytes.size() < 4)
        return false;
    const quint32 magic = qFromLittleEndian<quint32>(bytes.data());
    // The range test works because the four magics are consecutive numbers.
    return magic >= kMagicFloatBgr && magic <= kMagicFloatRgb;
}

bool usesFloat(quint32 magic)
{
    return magic == kMagicFloatBgr || magic == kMagicFloatRgb;
}

bool storesBgr(quint32 magic)
{
    return magic == kMagicFloatBgr || magic == kMagicFixedBgr;
}

QLatin1StringView enumText(int attributeId, int value)
{
    const EnumTable *table = enumTable(attributeId);
    if (!table || value < 0 || value >= int(table->texts.size()))
        return {};
    // An initializer_list has no index operator, hence the pointer from begin(); the check above
    // keeps it in bounds.
    return QLatin1StringView(table->texts.begin()[value]);
}

int enumValue(int attributeId, QStringView text)
{
    const EnumTable *table = enumTable(attributeId);
    // Empty text is refused because it would match padding, giving 1 for display.
    if (!table || text.isEmpty())
        return -1;
    int value = 0;
    for (const char *candidate : table->texts) {
        if (text == QLatin1StringView(candidate))
            return value;
        ++value;
    }
    return -1;
}

} // namespace svgb
