#include "document/hiddenuideditor.h"

#include "base/textops.h"

#include <algorithm>

namespace hiddenedit {

QString settledEntry(const QString &typed)
{
    if (typed.size() == 8 && !typed.contains(QLatin1String("0x")))
        return QStringLiteral("0x") + typed;
    return typed;
}

std::optional<QString> entryUid(const QString &entry)
{
    if (entry.size() != 10 || !entry.contains(QLatin1String("0x")))
        return std::nullopt;
    const auto digits = HiddenUidList::normaliseUid(entry);
    if (!digits)
        return std::nullopt;
    return digits;
}

Commands evaluate(const HiddenUidList &hidden, const QString &uid)
{
    using Key = HiddenUidList::ListKey;
    const auto listed = hidden.listOf(uid);
    if (!listed) {
        // Elsewhere in the text (an owner line) it is no entry to move.
        return {true, true, false};
    }
    const bool matrix = hidden.hasKeyALine();
    if (*listed == Key::KeyA || !matrix)
        return {false, true, true};
    return {true, false, true};
}

HiddenUidList::ListKey menuKey(bool matrixLayout)
{
    return matrixLayout ? HiddenUidList::ListKey::KeyA : HiddenUidList::ListKey::Key8;
}

QList<Row> rows(const HiddenUidList &hidden, HiddenUidList::ListKey key,
                const std::function<QString(const QString &)> &nameOf)
{
    QList<Row> out;
    for (const QString &uid : hidden.listEntries(key)) {
        const QString full = QStringLiteral("0x") + uid;
        QString name = nameOf ? nameOf(full) : full;
        if (name.contains(QLatin1String("Java Midlet")) ||
            name.contains(QLatin1String("maybe its Java(?)")))
            name = full;
        out.append({name, uid});
    }
    return out;
}

LengthLabel lengthLabel(int memo1Length, int memo2Length, bool matrixLayout, bool memo2Changed)
{
    LengthLabel l;
    const int limit = HiddenUidList::phoneListLimit;
    // Red while either list is past what the phone reads, not only the one
    // just typed in: a long list must not turn black by an edit of the other.
    l.red = memo1Length > limit || ((matrixLayout || memo2Changed) && memo2Length > limit);
    return l;
}

QStringList nameListLines(const QStringList &uidLines)
{
    QStringList out;
    for (const QString &line : uidLines) {
        if (line.contains(QLatin1String("0x")))
            out << line;
    }
    return out;
}

QString lineUid(const QString &line)
{
    const int at = text::find(line, u"0x");
    return at < 0 ? QString() : QStringLiteral("0x") + text::copy(line, at + 2, 8);
}

bool isListed(const QString &line, const HiddenUidList &hidden)
{
    return hidden.containsUid(lineUid(line).mid(2));
}

int findLine(const QStringList &lines, const QString &needle, int current)
{
    if (needle.isEmpty())
        return -1;
    for (int i = current + 1; i < lines.size(); ++i) {
        if (lines[i].contains(needle, Qt::CaseInsensitive))
            return i;
    }
    for (int i = 0; i < lines.size() && i <= current; ++i) {
        if (lines[i].contains(needle, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

namespace {

QStringList entriesOf(const QString &list)
{
    QStringList out;
    for (const QString &e : HiddenUidList::tidyList(list).split(u',', Qt::SkipEmptyParts)) {
        const QString t = text::trimmed(e);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool holds(const QStringList &entries, const QString &entry)
{
    return std::any_of(entries.begin(), entries.end(), [&](const QString &e) {
        return e.compare(entry, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QString rebasedList(const QString &shown, const QString &typed, const QString &current)
{
    const QString tidyShown = HiddenUidList::tidyList(shown);
    if (HiddenUidList::tidyList(typed) == tidyShown)
        return current;
    if (HiddenUidList::tidyList(current) == tidyShown)
        return typed;
    const QStringList before = entriesOf(shown), after = entriesOf(typed);
    QStringList out;
    for (const QString &e : entriesOf(current)) {
        if (!holds(before, e) || holds(after, e))
            out << e;
    }
    for (const QString &e : after) {
        if (!holds(before, e) && !holds(out, e))
            out << e;
    }
    return out.join(u',');
}

} // namespace hiddenedit
