/*
 * Parses language packs in INI form and fills a LanguagePack with the texts of the interface.
 * PackText splits the decoded text into sections, and the load methods copy from it into menu,
 * numbered, translator and own-text members. loadBuiltIn takes its texts from the program's
 * resources and is also the first step of loading a pack, because the own texts a pack lacks are
 * kept from it. choose picks between a pack file and the built-in texts, and text() renders core
 * messages from the same own-text table. The languagepacks functions convert between pack file
 * names and list entries, and check a pack without loading it.
 */
#include "options/languagepack.h"

#include "base/cappedfile.h"
#include "base/safename.h"
#include "base/textcodec.h"
#include "base/textops.h"
#include "document/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Lower-case because PackText::section looks names up in their lower-cased form.
const QString kMenu = QStringLiteral("menu");
const QString kTranslation = QStringLiteral("translation");
const QString kInfo = QStringLiteral("info");
const QString kExtra = QStringLiteral("extra");
// Own texts under this prefix translate what the core answers.
const QString kCorePrefix = QStringLiteral("Core.");

// Every message of the core as the own text Core.<key>, in a language's
// built-in text (the Text key carries texts of their own and has none).
void putBuiltInMessages(QHash<QString, QString> &texts, MessageLanguage language)
{
    // insert replaces an existing entry, so a second call with another language swaps the messages
    // of the first.
    for (quint16 k = 0; k < msg::KeyCount; ++k) {
        if (k != msg::Text)
            texts.insert(kCorePrefix + messages::keyName(msg::Key(k)),
                         messages::builtInText(msg::Key(k), language));
    }
}

// A pack is a few dozen kilobytes; anything far larger is not one.
constexpr qint64 kMaxPackBytes = 1024 * 1024;

// One section of a pack: its entries in file order, the first of a key
// (letter case ignored) winning.
struct Section
{
    QStringList keys;               // first spelling, file order
    QHash<QString, QString> values; // lower-cased key -> value
    // An absent key gives nullopt, while "key=" gives an empty string. Callers rely on the
    // difference: their value_or defaults replace only what is absent, so a pack can blank a text
    // on purpose.
    std::optional<QString> value(const QString &key) const
    {
        const auto it = values.constFind(key.toLower());
        return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
};

// The INI form of packs: headers in brackets, key=value lines, ";" comments,
// blanks around keys and values dropped, the first section of a name and
// the first key within it winning; lines of no form are ignored.
struct PackText
{
    QStringList sectionNames;         // first spelling, file order
    QHash<QString, Section> sections; // lower-cased name -> section

    static PackText parse(const QString &text)
    {
        PackText pack;
        Section *current = nullptr;
        bool repeatedSection = false;
        for (const QString &raw : textcodec::splitLines(text)) {
            const QString line = text::trimmed(raw);
            // A semicolon opens a comment only at the start of a line; later in a line it belongs
            // to the value.
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                const QString name = text::trimmed(line.mid(1, line.size() - 2));
                const QString lower = name.toLower();
                // The flag stays set until the next header, so a repeated section is skipped whole
                // and not merged into the first one.
                repeatedSection = pack.sections.contains(lower);
                if (!repeatedSection)
                    pack.sectionNames.append(name);
                // This points into the hash, and a later insertion may move its elements. It stays
                // usable because the one place that inserts a section also sets the pointer anew.
                current = &pack.sections[lower];
                continue;
            }
            // The first equals sign divides the line, so "a=b=c" gives key "a" and value "b=c". A
            // position of -1 means no sign and 0 means no key; both are skipped.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (!current || repeatedSection || eq <= 0)
                continue;
            const QString key = text::trimmed(line.left(eq));
            const QString lower = key.toLower();
            if (key.isEmpty() || current->values.contains(lower))
                continue;
            current->keys.append(key);
            current->values.insert(lower, text::trimmed(line.mid(eq + 1)));
        }
        return pack;
    }

    // The name must be lower-cased already. The pointer returned lives as long as this PackText
    // does; nullptr means the section is absent, which differs from present but empty.
    const Section *section(const QString &lowerName) const
    {
        const auto it = sections.constFind(lowerName);
        return it == sections.cend() ? nullptr : &*it;
    }
};

PackText builtInOwnText()
{
    // Needed before the ":/" path is opened. If the resource can't be opened, an empty PackText
    // results and the own texts are then simply absent.
    ensureQuillonResources();
    QFile own(QStringLiteral(":/rus_own"));
    if (!own.open(QIODevice::ReadOnly))
        return {};
    return PackText::parse(textcodec::decodeUtf8OrCp1251(own.readAll()));
}

// Parsed at the first call and kept until the program ends, so Section pointers taken from it
// don't dangle.
const PackText &builtInOwn()
{
    static const PackText text = builtInOwnText();
    return text;
}

} // namespace

// The marker is four characters with its quotes, and "'/N'" counts too: "one'/n'two" becomes
// "one", CR LF, "two". Menu texts and translator details are not passed through here.
QString LanguagePack::expandLineBreaks(const QString &s)
{
    static const QRegularExpression marker(QStringLiteral("'/n'"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = s;
    return out.replace(marker, QStringLiteral("\r\n"));
}

// The menu keys loadPackText reads and checkPack expects; a key of a pack's menu section that is
// not listed here is never loaded.
const QStringList &LanguagePack::menuKeys()
{
    static const QStringList keys = {
        QStringLiteral("mFile"),       QStringLiteral("fileOpen"),   QStringLiteral("NewMenuFile"),
        QStringLiteral("ConvertFile"), QStringLiteral("RemoveInfo"), QStringLiteral("N1"),
        QStringLiteral("fileExit"),    QStringLiteral("mSettings"),  QStringLiteral("mHideuidform"),
        QStringLiteral("mif1"),        QStringLiteral("dtd1"),       QStringLiteral("mHelp"),
        QStringLiteral("Help"),        QStringLiteral("About"),      QStringLiteral("AboutFile"),
        QStringLiteral("ChkUpd"),      QStringLiteral("mExit"),      QStringLiteral("SearchSel"),
    };
    return keys;
}

// The order matters: loadPackText reads the translator at index 0 and the contact at index 1.
const QStringList &LanguagePack::infoKeys()
{
    static const QStringList keys = {QStringLiteral("about_translator"),
                                     QStringLiteral("translator_contact")};
    return keys;
}

// The built-in file's keys come first in file order, then the message keys it doesn't name already
// in some letter case, so no message is listed twice. checkPack measures packs against this list.
QStringList LanguagePack::extraKeys()
{
    const Section *s = builtInOwn().section(kExtra);
    QStringList keys = s ? s->keys : QStringList();
    // Every message of the core may be given as Core.<key>.
    for (quint16 k = 0; k < msg::KeyCount; ++k) {
        if (k == msg::Text)
            continue;
        const QString key = kCorePrefix + messages::keyName(msg::Key(k));
        if (!keys.contains(key, Qt::CaseInsensitive))
            keys << key;
    }
    return keys;
}

// The table is indexed by the number of the Own value, so its order must follow that enum. A value
// outside the table gives an empty key.
QString LanguagePack::ownKey(Own id)
{
    static const char *const keys[kOwnCount] = {
        "fr.OpenFileDialog",    "fr.OpenFolderDialog",  "TForm1.SaveFolderDialog",
        "TForm1.SaveZipDialog", "TForm1.SaveXmlDialog", "TForm1.SaveHiddenUidDialog",
    };
    const int n = int(id);
    return n >= 0 && n < kOwnCount ? QString::fromLatin1(keys[n]) : QString();
}

// Resets everything but the last numbered string, which is not written here and keeps its previous
// value. m_strings must already have kCount slots, as they are assigned by index.
void LanguagePack::loadBuiltIn()
{
    ensureQuillonResources();
    QFile f(QStringLiteral(":/rus"));
    QStringList lines;
    if (f.open(QIODevice::ReadOnly)) {
        // Lines end with CR LF; a lone CR or LF inside a line is text.
        const QString all = textcodec::decodeUtf8OrCp1251(f.readAll());
        lines = all.split(QStringLiteral("\r\n"));
        // Splitting after a final CR LF leaves an empty piece that is not a line of the table.
        if (all.endsWith(QStringLiteral("\r\n")))
            lines.removeLast();
    }
    const int builtIn = kCount - 1; // string 185 has no built-in text
    // The position of a line is the number of its string, so inserting a line would shift all
    // later texts. Missing lines give empty strings: with 100 lines, strings 100 to 184 are empty.
    for (int n = 0; n < builtIn; ++n)
        m_strings[n] = expandLineBreaks(n < lines.size() ? lines.at(n) : QString());

    const PackText &own = builtInOwn();
    m_menu.clear();
    if (const Section *menu = own.section(kMenu)) {
        for (const QString &key : menu->keys)
            m_menu.insert(key, menu->value(key).value_or(QString()));
    }
    m_extra.clear();
    if (const Section *extra = own.section(kExtra)) {
        for (const QString &key : extra->keys) {
            const QString text = expandLineBreaks(extra->value(key).value_or(QString()));
            m_extra.insert(key, text);
        }
    }
    // Comes after the resource's own texts, so for the same key the message table's Russian text
    // wins.
    putBuiltInMessages(m_extra, MessageLanguage::Russian);
    m_translator.clear();
    m_contact.clear();
    m_fromPack = false;
}

// Missing entries become visible placeholders: a menu key reads "null" and string 12 reads
// "str_12". m_fromPack is set last because loadBuiltIn clears it.
void LanguagePack::loadPackText(const QString &text)
{
    loadBuiltIn(); // the own texts a pack lacks stay the built-in ones
    const PackText pack = PackText::parse(text);
    // Stands in for an absent section, so that a missing section and a missing key end in the same
    // defaults.
    const Section none;
    const Section *menu = pack.section(kMenu);
    const Section *strings = pack.section(kTranslation);
    const Section *info = pack.section(kInfo);
    m_menu.clear();
    for (const QString &key : menuKeys())
        m_menu.insert(key, (menu ? menu : &none)->value(key).value_or(QStringLiteral("null")));
    // Runs to kCount, one further than loadBuiltIn, so string 185 is set here as well.
    for (int n = 0; n < kCount; ++n) {
        const QString key = QString::number(n);
        m_strings[n] = expandLineBreaks(
            (strings ? strings : &none)->value(key).value_or(QStringLiteral("str_") + key));
    }
    m_translator = (info ? info : &none)->value(infoKeys().at(0)).value_or(QString());
    m_contact = (info ? info : &none)->value(infoKeys().at(1)).value_or(QString());
    loadOwnStrings(text);
    m_fromPack = true;
}

// m_extra must be filled by loadBuiltIn first, since its keys decide what is taken from the pack.
// The English messages go in before the early return, so a pack without an extra section gets them
// too. Own texts outside "Core." keep their built-in wording when left out.
void LanguagePack::loadOwnStrings(const QString &packText)
{
    const PackText pack = PackText::parse(packText);
    const Section *extra = pack.section(kExtra);
    // A message the pack leaves out reads in English, not in the built-in
    // Russian.
    putBuiltInMessages(m_extra, MessageLanguage::English);
    if (!extra)
        return;
    // Only the keys the program knows; a pack cannot add texts of its own.
    for (auto it = m_extra.begin(); it != m_extra.end(); ++it) {
        // Matches in any letter case and assigns through the iterator, so m_extra keeps its own
        // spelling of the key and nothing is inserted during the loop.
        if (const auto v = extra->value(it.key()))
            *it = expandLineBreaks(*v);
    }
}

QString LanguagePack::text(const Message &message) const
{
    // Lends the pack's texts to messages::render for one call. It holds a reference to the pack,
    // so it must not outlive it.
    class PackTexts final : public messages::TextSource
    {
    public:
        explicit PackTexts(const LanguagePack &pack)
            : m_pack(pack)
        {
        }
        QString pattern(msg::Key key) const override
        {
            // This lookup respects letter case. It finds pack texts however the pack spelled them,
            // because putBuiltInMessages stored the keys in exactly this form.
            const auto found = m_pack.m_extra.constFind(kCorePrefix + messages::keyName(key));
            return found == m_pack.m_extra.constEnd() ? QString() : *found;
        }
        MessageLanguage fallback() const override
        {
            return m_pack.m_fromPack ? MessageLanguage::English : MessageLanguage::Russian;
        }

    private:
        const LanguagePack &m_pack;
    };
    return messages::render(message, PackTexts(*this));
}

// A failed read returns before any member is changed, so the texts in use stay as they were.
Status LanguagePack::loadPackFile(const QString &path)
{
    Result<QByteArray> bytes = cappedfile::readFileResult(path, kMaxPackBytes);
    if (!bytes)
        return bytes.status();
    loadPackText(textcodec::decodeUtf8OrCp1251(bytes.value()));
    return Status::success();
}

// True means the pack was loaded, false that the built-in texts are in use. An empty name fails
// the name test and so selects the built-in texts. The name is tested before it is joined to the
// folder.
bool LanguagePack::choose(const QString &dataFolder, const QString &langFile)
{
    if (languagepacks::isAcceptablePackName(langFile)) {
        const QString path = QDir(dataFolder).filePath(langFile);
        if (QFileInfo(path).isFile() && loadPackFile(path))
            return true;
    }
    // String 185 has no built-in text, so the one from the pack loaded before is carried across
    // the reset.
    const QString pack185 = m_strings.at(kCount - 1);
    loadBuiltIn();
    m_strings[kCount - 1] = pack185;
    return false;
}

QString LanguagePack::str(int n) const
{
    if (n < 0 || n >= m_strings.size())
        return {};
    return m_strings.at(n);
}

namespace languagepacks {

// At least one character must precede the extension, whose letter case is ignored: "abc.LNG" can
// pass, while ".lng" and " abc.lng" are refused.
bool isAcceptablePackName(const QString &name)
{
    return name.size() > 4 && name.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive) &&
           safename::isSafeFileName(name) && !name.startsWith(QLatin1Char('.')) &&
           name == text::trimmed(name);
}

// Uses the same name test as choose, so the list offers no file whose name choose would refuse.
QStringList packFiles(const QString &dataFolder)
{
    QStringList out;
    const QStringList entries =
        QDir(dataFolder)
            .entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &e : entries) {
        if (isAcceptablePackName(e))
            out.append(e);
    }
    return out;
}

// The order is a contract with packForEntry and entryForPack: the built-in entry is at 0, and
// English, if its pack exists, at 1. The comparison respects letter case, so a differently spelled
// English pack appears under its file name.
QStringList listEntries(const QString &dataFolder)
{
    QStringList out{kBuiltInEntry};
    const QStringList files = packFiles(dataFolder);
    if (files.contains(kEnglishPack))
        out.append(kEnglishEntry);
    for (const QString &f : files) {
        if (f != kEnglishPack)
            out.append(f);
    }
    return out;
}

// An index of -1 (nothing selected) or 0 gives the empty name, which means the built-in texts. At
// index 1 the text is compared as well, because without the English pack an ordinary file stands
// there.
QString packForEntry(int index, const QString &entryText)
{
    if (index <= 0)
        return {};
    if (index == 1 && entryText == kEnglishEntry)
        return kEnglishPack;
    return entryText;
}

// The reverse of packForEntry. A pack that is no longer in the list falls back to entry 0, the
// built-in one.
int entryForPack(const QStringList &entries, const QString &langFile)
{
    if (langFile.isEmpty())
        return 0;
    if (langFile == kEnglishPack && entries.size() > 1 && entries.at(1) == kEnglishEntry)
        return 1;
    // The search starts at 1 so that the built-in entry's caption is not taken for a file name.
    const qsizetype i = entries.indexOf(langFile, 1);
    return i < 0 ? 0 : int(i);
}

// A loose test for these pieces anywhere in the text. It can be true where contactAddress returns
// nothing, as for "http forum", so an empty address still has to be expected.
bool contactLooksLikeLink(const QString &contact)
{
    const QString up = contact.toUpper();
    return up.contains(QLatin1String("HTTP")) || up.contains(QLatin1String(".RU")) ||
           up.contains(QLatin1String(".COM")) || up.contains(QLatin1Char('@'));
}

QString contactAddress(const QString &contact)
{
    QString c = contact;
    const QString up = c.toUpper();
    const bool at = c.contains(QLatin1Char('@'));
    // The "@" test keeps a mail address in a .ru or .com domain out of this branch, so that it
    // reaches the next one.
    if ((up.contains(QLatin1String(".RU")) || up.contains(QLatin1String(".COM"))) &&
        !up.contains(QLatin1String("HTTP")) && !up.contains(QLatin1String("MAILTO:")) && !at)
        c.prepend(QStringLiteral("http://"));
    else if (at && !up.contains(QLatin1String("MAILTO:")))
        c.prepend(QStringLiteral("MAILTO:"));
    // The prefix is compared in upper case, but the contact is returned in its own spelling. Text
    // with none of the three prefixes, such as a phone number, gives an empty string.
    const QString result = c.toUpper();
    if (result.startsWith(QLatin1String("HTTP://")) ||
        result.startsWith(QLatin1String("HTTPS://")) || result.startsWith(QLatin1String("MAILTO:")))
        return c;
    return {};
}

// Reads with the same size limit, decoder and parser as loadPackFile, so the report describes what
// loading would see. Gaps and unknown entries are findings in a successful result; only a failed
// read is a failure.
Result<PackCheck> checkPack(const QString &path)
{
    Result<QByteArray> bytes = cappedfile::readFileResult(path, kMaxPackBytes);
    if (!bytes)
        return Result<PackCheck>::failure(bytes.status());
    PackCheck check;
    // Plain ASCII is valid UTF-8 and is reported so. Windows-1251 is concluded from invalid UTF-8,
    // not detected by itself.
    check.encoding = textcodec::isValidUtf8(bytes.value()) ? QStringLiteral("UTF-8")
                                                           : QStringLiteral("Windows-1251");
    const PackText pack = PackText::parse(textcodec::decodeUtf8OrCp1251(bytes.value()));

    // For an absent section each expected key is reported missing, for example "Menu/mFile", and
    // there are no unknown keys to look for.
    auto compare = [&](const QString &name, const QStringList &expected) {
        const Section *s = pack.section(name.toLower());
        for (const QString &key : expected) {
            if (!s || !s->value(key))
                check.missingKeys.append(name + QLatin1Char('/') + key);
        }
        if (!s)
            return;
        // Goes through the keys as the pack spells them, in file order. Numbers must match as
        // text: "07" is reported unknown and "7" missing.
        for (const QString &key : s->keys) {
            if (!expected.contains(key, Qt::CaseInsensitive))
                check.unknownKeys.append(name + QLatin1Char('/') + key);
        }
    };
    QStringList numbers;
    for (int n = 0; n < LanguagePack::kCount; ++n)
        numbers.append(QString::number(n));
    compare(QStringLiteral("Menu"), LanguagePack::menuKeys());
    compare(QStringLiteral("Translation"), numbers);
    compare(QStringLiteral("Info"), LanguagePack::infoKeys());
    compare(QStringLiteral("Extra"), LanguagePack::extraKeys());
    static const QStringList known = {kMenu, kTranslation, kInfo, kExtra};
    for (const QString &name : pack.sectionNames) {
        // The comparison ignores letter case, but the report shows the name as the pack wrote it.
        if (!known.contains(name.toLower()))
            check.unknownSections.append(name);
    }
    return check;
}

} // namespace languagepacks
