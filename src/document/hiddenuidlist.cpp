#include "document/hiddenuidlist.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "base/textops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <utility>

namespace {

const QString keyText8 = QStringLiteral("0x8 string");
const QString keyTextA = QStringLiteral("0xa string");
// The quote that closes a list value, and the metadata every list line carries.
const QString endMark = QStringLiteral("\" 16777216");

const QString &keyText(HiddenUidList::ListKey key)
{
    return key == HiddenUidList::ListKey::Key8 ? keyText8 : keyTextA;
}

Message invalidUidMessage()
{
    return Message(msg::HiddenFileBadUid);
}

Message badListMessage()
{
    return Message(msg::HiddenFileNoQuotes);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Only a key at the start of its line is a setting; the same words inside
// another value or a comment are not.
bool atLineStart(const QString &s, qsizetype pos)
{
    qsizetype i = pos - 1;
    while (i >= 0 && isBlank(s[i]))
        --i;
    return i < 0 || isLineBreak(s[i]);
}

struct EntryRange
{
    qsizetype start;
    qsizetype end;
};

// Comma-separated pieces of [start, end), blanks included.
QList<EntryRange> entryRanges(const QString &s, qsizetype start, qsizetype end)
{
    QList<EntryRange> out;
    qsizetype from = start;
    for (qsizetype i = start; i <= end; ++i) {
        if (i == end || s[i] == u',') {
            out.append({from, i});
            from = i + 1;
        }
    }
    return out;
}

bool entryMatches(QStringView entry, const QString &lowerUid)
{
    QString e = text::lowerAscii(text::trimmed(entry));
    if (e.startsWith(u"0x"))
        e.remove(0, 2);
    return e == lowerUid;
}

} // namespace

struct HiddenUidList::Span
{
    enum class Found { Missing, Malformed, Ok };
    Found found = Found::Missing;
    ListKey key = ListKey::Key8;
    qsizetype keyPos = -1;
    qsizetype valueStart = -1;
    qsizetype valueEnd = -1; // the closing quote
};

const QString &HiddenUidList::matrixTemplate()
{
    static const QString t = QStringLiteral(
        "cenrep\r\n"
        "version 1\r\n"
        "[owner]\r\n"
        "0x200113dd\r\n"
        "[defaultmeta]\r\n"
        " 0\r\n"
        "[platsec]\r\n"
        " cap_rd=alwayspass cap_wr=alwayspass\r\n"
        "[Main]\r\n"
        "0x1 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
        "0x2 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
        "0x3 string \"\" 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
        "0x4 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
        "0x5 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
        "0x6 string \"0\" 0 cap_rd=alwayspass cap_wr=alwaysfail\r\n"
        "0x7 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
        "0x8 string \"10008D5E,10207a28,2000bb53\" 16777216 cap_rd=alwayspass "
        "cap_wr=WriteDeviceData\r\n"
        "0xa string "
        "\"10201af2,101f8543,101f6de4,10282480,101f8668,10008d3d,1000594d,101f6de5,101ff968,"
        "2001A94C\" 16777216 cap_rd=alwayspass cap_wr=WriteDeviceData\r\n"
        "0xb string \"RnD Tool\" 16777216 cap_rd=alwayspass cap_wr=WriteDeviceData\r\n"
        "0xc string \"0\" 0 cap_rd=alwayspass cap_wr=WriteDeviceData\r\n"
        "0xD int 0 16777216 cap_rd=alwayspass cap_wr=WriteDeviceData\r\n");
    return t;
}

const QString &HiddenUidList::appshellTemplate()
{
    static const QString t =
        QStringLiteral("cenrep\r\n"
                       "version 1\r\n"
                       "[owner]\r\n"
                       "0x101F4CD2\r\n"
                       "[defaultmeta]\r\n"
                       "0\r\n"
                       "[platsec]\r\n"
                       "cap_rd=alwayspass cap_wr=alwayspass\r\n"
                       "[Main]\r\n"
                       "0x1 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
                       "0x2 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
                       "0x3 string \"\" 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
                       "0x4 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
                       "0x5 int 0 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
                       "0x6 string \"0\" 0 cap_rd=alwayspass cap_wr=alwaysfail\r\n"
                       "0x7 int 1 0 cap_rd=alwayspass cap_wr=alwayspass\r\n"
                       "0x8 string \"1000590B,10008D5E,20007256\" 16777216 cap_rd=alwayspass "
                       "cap_wr=WriteDeviceData\r\n"
                       "0xD int 0 16777216 cap_rd=alwayspass cap_wr=WriteDeviceData\r\n");
    return t;
}

const QString &HiddenUidList::templateText(Kind kind)
{
    return kind == Kind::Matrix ? matrixTemplate() : appshellTemplate();
}

const QString &HiddenUidList::templatePathText()
{
    static const QString t =
        messages::builtInText(msg::HiddenFileTemplateLoaded, MessageLanguage::Russian);
    return t;
}

Message HiddenUidList::noListMessage()
{
    return Message(msg::HiddenFileNoList);
}

QByteArray HiddenUidList::toByteForm(QStringView text)
{
    QByteArray out;
    out.reserve(2 + 2 * text.size());
    out.append('\xFF');
    out.append('\xFE');
    for (QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    return out;
}

QString HiddenUidList::fromByteForm(const QByteArray &bytes)
{
    const qsizetype units = bytes.size() / 2;
    QString out(units, Qt::Uninitialized);
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = QChar(char16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    return textcodec::withoutLeadingMark(out);
}

std::optional<QString> HiddenUidList::normaliseUid(QStringView uid)
{
    QStringView digits = uid;
    if (digits.size() == 10 && (digits.startsWith(u"0x") || digits.startsWith(u"0X")))
        digits = digits.mid(2);
    if (digits.size() != 8)
        return std::nullopt;
    for (QChar c : digits) {
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    return digits.toString();
}

QString HiddenUidList::tidyList(QStringView typed)
{
    QString s = text::trimmed(typed);
    if (s.endsWith(u','))
        s.chop(1);
    if (s.startsWith(u','))
        s.remove(0, 1);
    return text::trimmed(s);
}

void HiddenUidList::setText(const QString &text)
{
    m_text = text;
    m_lower = text::lowerAscii(m_text);
}

void HiddenUidList::setLoaded(const QString &text, SourceState state, const QString &path)
{
    setText(text);
    m_baseline = m_text;
    m_state = state;
    m_path = path;
}

Status HiddenUidList::loadFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const cappedfile::CappedRead read = cappedfile::readFile(path, maxFileBytes);
    if (read.problem == cappedfile::Problem::TooLarge)
        return Status::failure(Message(msg::HiddenFileTooLarge, shown));
    if (!read)
        return Status::failure(read.message);
    if (const Status s = checkByteForm(read.bytes, shown); !s)
        return s;
    setLoaded(fromByteForm(read.bytes), SourceState::Loaded, path);
    return Status::success();
}

Status HiddenUidList::checkByteForm(const QByteArray &bytes, const QString &shownName)
{
    // A trailing odd byte is half a UTF-16 code unit: dropping it would lose
    // it for good at the next save.
    if (bytes.size() % 2 != 0)
        return Status::failure(Message(msg::HiddenFileOddBytes, shownName, bytes.size()));
    return Status::success();
}

Status HiddenUidList::loadByteForm(const QByteArray &bytes, const QString &label)
{
    if (const Status s = checkByteForm(bytes, label); !s)
        return s;
    setLoaded(fromByteForm(bytes), SourceState::Loaded, label);
    return Status::success();
}

void HiddenUidList::loadTemplate(Kind kind)
{
    setLoaded(templateText(kind), SourceState::NotLoad, QString());
}

Status HiddenUidList::saveFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Status::failure(Message(msg::CannotCreateFolder, QDir::toNativeSeparators(folder)));
    if (Status written = textcodec::writeBytesAtomically(path, toByteForm(m_text)); !written)
        return Status::failure(
            Message(msg::CannotWriteFile, QDir::toNativeSeparators(path), written.message()));
    m_baseline = m_text;
    m_path = path;
    return Status::success();
}

bool HiddenUidList::matchesTemplate() const
{
    return m_text == matrixTemplate() || m_text == appshellTemplate();
}

HiddenUidList::Span HiddenUidList::findList(ListKey key) const
{
    Span span;
    span.key = key;
    const QString &k = keyText(key);
    qsizetype p = text::find(m_text, k);
    while (p >= 0 && !atLineStart(m_text, p))
        p = text::find(m_text, k, p + 1);
    if (p < 0)
        return span;
    span.keyPos = p;
    span.found = Span::Found::Malformed;

    qsizetype a = p + k.size();
    const qsizetype afterKey = a;
    while (a < m_text.size() && isBlank(m_text[a]))
        ++a;
    if (a == afterKey || a >= m_text.size() || m_text[a] != u'"')
        return span;
    const qsizetype b = m_text.indexOf(u'"', a + 1);
    if (b < 0)
        return span;
    for (qsizetype i = a + 1; i < b; ++i) {
        if (isLineBreak(m_text[i]))
            return span;
    }
    // The end mark must close this key's own value: a later line's mark
    // would put the UID into some other setting.
    if (QStringView(m_text).mid(b, endMark.size()) != endMark)
        return span;
    const qsizetype after = b + endMark.size();
    if (after < m_text.size() && !isBlank(m_text[after]) && !isLineBreak(m_text[after]))
        return span;

    span.found = Span::Found::Ok;
    span.valueStart = a + 1;
    span.valueEnd = b;
    return span;
}

bool HiddenUidList::hasKeyALine() const
{
    return findList(ListKey::KeyA).found != Span::Found::Missing;
}

bool HiddenUidList::hasList(ListKey key) const
{
    return findList(key).found == Span::Found::Ok;
}

QString HiddenUidList::listText(ListKey key) const
{
    const Span s = findList(key);
    if (s.found != Span::Found::Ok)
        return {};
    return m_text.mid(s.valueStart, s.valueEnd - s.valueStart);
}

QStringList HiddenUidList::listEntries(ListKey key) const
{
    QStringList out;
    const Span s = findList(key);
    if (s.found != Span::Found::Ok)
        return out;
    for (const EntryRange &r : entryRanges(m_text, s.valueStart, s.valueEnd)) {
        const QString e = text::trimmed(QStringView(m_text).mid(r.start, r.end - r.start));
        if (!e.isEmpty())
            out.append(e);
    }
    return out;
}

void HiddenUidList::replaceRange(qsizetype pos, qsizetype length, const QString &with)
{
    m_text.replace(pos, length, with);
    m_lower.replace(pos, length, text::lowerAscii(with));
}

Status HiddenUidList::replaceList(ListKey key, QStringView list)
{
    const Span s = findList(key);
    if (s.found != Span::Found::Ok)
        return Status::failure(noListMessage());
    for (QChar c : list) {
        if (c == u'"' || isLineBreak(c))
            return Status::failure(badListMessage());
    }
    replaceRange(s.valueStart, s.valueEnd - s.valueStart, list.toString());
    return Status::success();
}

Result<Outcome> HiddenUidList::hideUid(QStringView uid, bool everywhere, Kind dialect)
{
    const ListKey key = (dialect == Kind::Appshell || everywhere) ? ListKey::Key8 : ListKey::KeyA;
    return insertInto(key, uid);
}

struct HiddenUidList::Target
{
    Span span;
    QString digits;
};

Result<HiddenUidList::Target> HiddenUidList::targetOf(ListKey key, QStringView uid) const
{
    const std::optional<QString> digits = normaliseUid(uid);
    if (!digits)
        return Result<Target>::failure(invalidUidMessage());
    const Span s = findList(key);
    if (s.found != Span::Found::Ok)
        return Result<Target>::failure(noListMessage());
    return Target{s, *digits};
}

Result<Outcome> HiddenUidList::insertInto(ListKey key, QStringView uid)
{
    const Result<Target> target = targetOf(key, uid);
    if (!target)
        return Result<Outcome>::failure(target.status());
    const Span &s = target.value().span;
    const QString &digits = target.value().digits;

    const QString lowerUid = text::lowerAscii(digits);
    const QStringView value = QStringView(m_text).mid(s.valueStart, s.valueEnd - s.valueStart);
    for (const EntryRange &r : entryRanges(m_text, s.valueStart, s.valueEnd)) {
        if (entryMatches(QStringView(m_text).mid(r.start, r.end - r.start), lowerUid))
            return Outcome::Unchanged;
    }
    // A value of blanks only would leave the UID behind them, which the
    // phone does not read as a UID.
    if (text::trimmed(value).isEmpty())
        replaceRange(s.valueStart, value.size(), digits);
    else if (value.endsWith(u','))
        replaceRange(s.valueEnd, 0, digits);
    else
        replaceRange(s.valueEnd, 0, QLatin1Char(',') + digits);
    return Outcome::Changed;
}

Outcome HiddenUidList::removeFromSpan(const Span &span, const QString &uid)
{
    const QString lowerUid = text::lowerAscii(uid);
    for (const EntryRange &r : entryRanges(m_text, span.valueStart, span.valueEnd)) {
        if (!entryMatches(QStringView(m_text).mid(r.start, r.end - r.start), lowerUid))
            continue;
        if (r.start > span.valueStart) // a comma stands before it
            replaceRange(r.start - 1, r.end - r.start + 1, QString());
        else if (r.end < span.valueEnd) // the first of several: take the comma after it
            replaceRange(r.start, r.end - r.start + 1, QString());
        else
            replaceRange(r.start, r.end - r.start, QString());
        return Outcome::Changed;
    }
    return Outcome::Unchanged;
}

Result<Outcome> HiddenUidList::removeFrom(ListKey key, QStringView uid)
{
    const Result<Target> target = targetOf(key, uid);
    if (!target)
        return Result<Outcome>::failure(target.status());
    return removeFromSpan(target.value().span, target.value().digits);
}

Result<Outcome> HiddenUidList::unhideUid(QStringView uid)
{
    const std::optional<QString> digits = normaliseUid(uid);
    if (!digits)
        return Result<Outcome>::failure(invalidUidMessage());
    std::array<Span, 2> spans = {findList(ListKey::Key8), findList(ListKey::KeyA)};
    // A key line whose end mark is missing might hold the UID: removing it
    // from the other list only would report a success that is not one.
    bool anyList = false;
    for (const Span &s : spans) {
        if (s.found == Span::Found::Malformed)
            return Result<Outcome>::failure(noListMessage());
        anyList = anyList || s.found == Span::Found::Ok;
    }
    if (!anyList)
        return Result<Outcome>::failure(noListMessage());
    if (spans[1].found == Span::Found::Ok &&
        (spans[0].found != Span::Found::Ok || spans[1].keyPos < spans[0].keyPos))
        std::swap(spans[0], spans[1]);
    for (const Span &s : spans) {
        if (s.found != Span::Found::Ok)
            continue;
        if (removeFromSpan(s, *digits) == Outcome::Changed)
            return Outcome::Changed;
    }
    return Outcome::Unchanged;
}

bool HiddenUidList::containsUid(QStringView digits) const
{
    return text::find(m_lower, text::lowerAscii(digits)) >= 0;
}

std::optional<HiddenUidList::ListKey> HiddenUidList::listOf(QStringView uid) const
{
    const std::optional<QString> digits = normaliseUid(uid);
    if (!digits)
        return std::nullopt;
    const QString lowerUid = text::lowerAscii(*digits);
    std::optional<ListKey> best;
    qsizetype bestPos = -1;
    for (ListKey key : {ListKey::Key8, ListKey::KeyA}) {
        const Span s = findList(key);
        if (s.found != Span::Found::Ok || (best && s.keyPos > bestPos))
            continue;
        for (const EntryRange &r : entryRanges(m_text, s.valueStart, s.valueEnd)) {
            if (entryMatches(QStringView(m_text).mid(r.start, r.end - r.start), lowerUid)) {
                best = key;
                bestPos = s.keyPos;
                break;
            }
        }
    }
    return best;
}
