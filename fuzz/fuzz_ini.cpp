// INI text: the reader, its edits and writing (values read back as set), and
// set.ini read by the settings loader, whose every number must come out
// inside its range in the table of set.ini keys and read back as written.
#include "base/inifile.h"
#include "base/setinitable.h"
#include "base/textops.h"
#include "fuzzsupport.h"
#include "options/languagepack.h"
#include "persistence/settingsfile.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromBytes(bytes);
    const QStringList sections = ini.sections();
    for (const QString &section : sections) {
        for (const QString &key : ini.keys(section)) {
            const std::optional<QString> v = ini.value(section, key);
            FUZZ_ASSERT(v.has_value(), QStringLiteral("a listed key has a value"));
            LanguagePack::expandLineBreaks(*v);
            (void)setini::parseFlag(*v);
        }
    }
    // Set and remove a few keys chosen by the input; each value set reads back.
    FuzzedDataProvider in(data, size);
    for (int i = 0; i < 4 && in.remaining_bytes() > 0; ++i) {
        const QString section =
            sections.isEmpty() || in.ConsumeBool()
                ? QStringLiteral("Settings")
                : sections[in.ConsumeIntegralInRange<qsizetype>(0, sections.size() - 1)];
        // A key as the reader can see one: no '=', not a comment or a
        // section, nothing the reader trims.
        QString key = QString::fromUtf8(in.ConsumeRandomLengthString(16));
        key.remove(u'=')
            .remove(u'[')
            .remove(u']')
            .remove(u';')
            .replace(u'\r', u' ')
            .replace(u'\n', u' ');
        key = text::trimmed(key);
        const QString value = QString::number(in.ConsumeIntegral<int>());
        if (key.isEmpty())
            continue;
        if (in.ConsumeBool()) {
            ini.removeKey(section, key);
            FUZZ_ASSERT(!ini.contains(section, key), QStringLiteral("removed key still there"));
        } else {
            ini.setValue(section, key, value);
            const IniFile again = IniFile::fromBytes(ini.toBytes());
            FUZZ_ASSERT(again.value(section, key) == value,
                        QStringLiteral("[%1] %2 = %3 does not read back").arg(section, key, value));
        }
    }

    const QString folder = fuzzsupport::freshFolder(QStringLiteral("data"));
    fuzzsupport::writeScratch(QStringLiteral("data/set.ini"), bytes);
    const settingsfile::LoadOutcome out =
        settingsfile::loadSettings(folder, settingsfile::Machine());
    const std::optional<setini::Key> outside = settingsfile::keyOutOfRange(out.settings);
    FUZZ_ASSERT(!outside, setini::entry(*outside).path());
    FUZZ_ASSERT(settingsfile::saveSettings(folder, out.settings).ok(),
                QStringLiteral("settings saved"));
    const settingsfile::LoadOutcome again =
        settingsfile::loadSettings(folder, settingsfile::Machine());
    // The tile size is stored only with the custom size choice.
    Settings expected = out.settings;
    if (expected.iconSizeChoice == IconSizeChoice::Automatic)
        expected.iconSize = setini::defaultNumber(setini::Key::IconSize);
    FUZZ_ASSERT(again.settings == expected, QStringLiteral("the settings read back as saved"));
    return 0;
}
