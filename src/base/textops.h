// String helpers with the semantics the menu rules are written in: searches
// that never find an empty needle, copies that never throw, "trimmed" that
// removes every control character, ASCII-only lower-casing for UIDs.
// Positions are 0-based; "not found" is -1.
#pragma once

#include <QString>
#include <QStringView>

namespace text {

// First occurrence of needle in hay at or after from (negative from = 0).
// An empty needle is never found.
int find(QStringView hay, QStringView needle, qsizetype from = 0);
int findCi(QStringView hay, QStringView needle, qsizetype from = 0);
bool has(QStringView hay, QStringView needle);
bool hasCi(QStringView hay, QStringView needle);

// Up to count characters from index; out-of-range parts are dropped,
// a non-positive count gives an empty string.
QString copy(QStringView s, qsizetype index, qsizetype count);
// Everything from index to the end (empty past the end).
QString rest(QStringView s, qsizetype index);

// Removes every character with code 32 or below at both ends.
QString trimmed(QStringView s);
// Lower-cases A..Z only.
QString lowerAscii(QStringView s);
QString upperAscii(QStringView s);

// The value of attribute name in tag: the text after the first `name="`
// up to the next double quote. Empty when absent.
QString attributeValue(QStringView tag, QStringView name);
bool hasAttributeValue(QStringView tag, QStringView name);

// Round half to even.
long long roundHalfEven(double v);

// Joins lines (split at CR LF, CR or LF) with CR LF, adding one after the last.
QString joinCrLf(QStringView s);
// How often c occurs: by the vectorised character scan (QStringView::count
// walks character by character).
qsizetype countChar(QStringView s, QChar c);
// joinCrLf's result; s itself, not a copy, when every line already ends in
// CR LF (menus written by the phone tools and by us).
QString joinCrLfKeeping(QString s);

// A text of the document or of a name list as a menu entry, button or group
// box caption: every "&" doubled, so that Qt shows it instead of taking it as
// an access key. Window titles show "&" as it is and need no doubling.
QString literalCaption(QStringView s);

} // namespace text
