/*
 * Looks up, reads and writes settings through the rows of kTable. Reading falls back to the row's
 * default and clamps numbers, while writing stores the text as it is given.
 */
#include "base/setinitable.h"

#include "base/inifile.h"

#include <algorithm>

namespace setini {

std::optional<Key> find(const QString &section, const QString &name)
{
    for (const Entry &e : kTable) {
        if (e.sectionName().compare(section, Qt::CaseInsensitive) == 0 &&
            e.keyName().compare(name, Qt::CaseInsensitive) == 0)
            return e.key;
    }
    return std::nullopt;
}

int defaultNumber(Key key)
{
    // A default that is no number, such as "Times New Roman", gives 0.
    return QString::fromLatin1(entry(key).defaultText).toInt();
}

int clamp(Key key, qint64 value)
{
    const Entry &e = entry(key);
    // Tested before clamping, which would lose it: for NumRow -1 stays -1, while 0 becomes 1 and
    // 100 becomes 64.
    if (e.automatic && value == *e.automatic)
        return *e.automatic;
    return int(std::clamp<qint64>(value, e.minimum, e.maximum));
}

std::optional<bool> parseFlag(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    // An integer too large for int fails here, matches neither word below and ends as nullopt.
    if (ok)
        return v != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

QString text(const IniFile &ini, Key key)
{
    const Entry &e = entry(key);
    const std::optional<QString> v = ini.value(e.sectionName(), e.keyName());
    // An emptied number field means "not set", not a damaged file.
    if (!v || (e.type == Type::Number && v->trimmed().isEmpty()))
        return QString::fromLatin1(e.defaultText);
    return *v;
}

std::optional<int> number(const IniFile &ini, Key key)
{
    bool ok = false;
    // Read wide, so that a number beyond int is clamped rather than refused.
    const qint64 v = text(ini, key).trimmed().toLongLong(&ok, 10);
    // Only digits beyond qint64 fail for their size; 5000000000 for IconSize still parses and is
    // clamped to 512.
    if (!ok)
        return std::nullopt;
    return clamp(key, v);
}

bool flag(const IniFile &ini, Key key)
{
    const Entry &e = entry(key);
    // The last false is reached only for a key whose default is itself no flag, such as
    // IconLabelFont.
    return parseFlag(ini.value(e.sectionName(), e.keyName(), QString()))
        .value_or(parseFlag(QString::fromLatin1(e.defaultText)).value_or(false));
}

bool contains(const IniFile &ini, Key key)
{
    return ini.contains(entry(key).sectionName(), entry(key).keyName());
}

void write(IniFile &ini, Key key, const QString &text)
{
    // No range check here: an out-of-range number stays in ini and is clamped when number reads
    // it.
    ini.setValue(entry(key).sectionName(), entry(key).keyName(), text);
}

void remove(IniFile &ini, Key key)
{
    ini.removeKey(entry(key).sectionName(), entry(key).keyName());
}

} // namespace setini
