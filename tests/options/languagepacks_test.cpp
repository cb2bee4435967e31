/*
 * Takes language packs through their whole path: bytes are decoded, sections are read into a
 * LanguagePack, and captiontable::assignments() turns the result into texts for windows and
 * controls. The languagepacks helpers around it are covered as well: listing the packs of a
 * folder, checking one for missing keys and making an address from the translator's contact. A gap
 * shows differently by section: a missing menu key reads as "null", a missing numbered string as
 * "str_N", and a missing own text keeps its built-in Russian. Most packs are written into a
 * temporary folder by the test that uses them, while the shipped English pack is read from the
 * defaults folder.
 */
#include "base/textcodec.h"
#include "options/captiontable.h"
#include "options/languagepack.h"
#include "session/appcontext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// QUILLON_DEFAULTS_DIR must expand to a string literal, because it is joined to the file name at
// compile time.
const QString kShippedEnglish = QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng");

// Takes bytes and not text, so each test decides the encoding of its pack. The file is closed, and
// its content flushed, when f goes out of scope, before the caller reads it back. ASSERT_TRUE
// needs a void function and leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString lastTextOf(const QList<CaptionAssignment> &list, const char *window, const char *control)
{
    QString text = QStringLiteral("<none>");
    for (const CaptionAssignment &a : list) {
        // An empty control name asks for the window's own title, which has the role Window. For a
        // named control only the role Text counts, so assignments with other roles are passed
        // over.
        if (a.window == QLatin1String(window) && a.control == QLatin1String(control) &&
            a.role == (a.control.isEmpty() ? CaptionAssignment::Role::Window
                                           : CaptionAssignment::Role::Text))
            text = a.text;
    }
    return text;
}

} // namespace

TEST(LanguagePackFile, MissingKeysReadAsNullAndStrN)
{
    LanguagePack pack;
    pack.loadPackText(QStringLiteral("[menu]\r\nMFILE = &Fichier \r\nmFile=second\r\n"
                                     "[Translation]\r\n0=Zero\r\n39=Two'/N'lines\r\n"
                                     "[Translation]\r\n40=from a repeated section\r\n"
                                     "[Info]\r\nabout_translator=Ann\r\n"
                                     "[Extra]\r\nTForm2=Options\r\nTForm2.Unknown=x\r\n"));
    EXPECT_TRUE(pack.fromPack());
    // "MFILE" in a section spelled "[menu]" answers to "mFile", so case is ignored in both names.
    // The blanks around the value are cut, and the later "mFile=second" loses to the first entry.
    EXPECT_EQ(pack.menuCaption(QStringLiteral("mFile")), QStringLiteral("&Fichier"));
    EXPECT_EQ(pack.menuCaption(QStringLiteral("About")), QStringLiteral("null"));
    EXPECT_EQ(pack.str(0), QStringLiteral("Zero"));
    EXPECT_EQ(pack.str(39), QStringLiteral("Two\r\nlines"));
    // Key 40 is in the text, but under the second [Translation] header. Only the first section of
    // a name is read, so the string counts as missing and its placeholder is returned.
    EXPECT_EQ(pack.str(40), QStringLiteral("str_40"));
    EXPECT_EQ(pack.str(185), QStringLiteral("str_185"));
    EXPECT_EQ(pack.translator(), QStringLiteral("Ann"));
    // Unlike menu captions and numbered strings, absent translator details read as empty and not
    // as a placeholder.
    EXPECT_EQ(pack.translatorContact(), QString());
    EXPECT_EQ(pack.extra(QStringLiteral("TForm2")), QStringLiteral("Options"));
    EXPECT_EQ(pack.extra(QStringLiteral("TForm2.Unknown")), QString()); // packs add no keys
    // An own text the pack lacks stays the built-in one.
    EXPECT_EQ(pack.extra(QStringLiteral("TForm1.NothingToSave")),
              QStringLiteral("Нечего сохранять"));
}

TEST(LanguagePackFile, ChoosingFollowsTheNameAndKeepsString185)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("fr.lng")),
              "[Translation]\r\n0=Aucun fichier\r\n185=last\r\n");
    // 8-bit packs of the original program are Windows-1251.
    writeFile(dir.filePath(QStringLiteral("old.lng")),
              textcodec::encodeCp1251(QStringLiteral("[Translation]\r\n0=Нет файла\r\n")));

    LanguagePack pack;
    // The result tells whether a pack is now in use, so the empty name below, which selects the
    // built-in texts, gives false without being an error.
    EXPECT_TRUE(pack.choose(dir.path(), QStringLiteral("fr.lng")));
    EXPECT_EQ(pack.str(0), QStringLiteral("Aucun fichier"));
    EXPECT_FALSE(pack.choose(dir.path(), QString()));
    EXPECT_EQ(pack.str(0), QStringLiteral("Файл не выбран или путь прописан неверно!"));
    // The built-in table fills only strings 0 to 184. Going back to it therefore leaves place 185
    // with what the pack put there, although string 0 is Russian again.
    EXPECT_EQ(pack.str(185), QStringLiteral("last"));
    // The caller does not name an encoding: these Cyrillic bytes are not valid UTF-8 and must
    // still be read correctly.
    EXPECT_TRUE(pack.choose(dir.path(), QStringLiteral("old.lng")));
    EXPECT_EQ(pack.str(0), QStringLiteral("Нет файла"));

    // Names that are not a bare .lng name of the data folder give the built-in text.
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    // This file and pack.txt really exist, so their refusal below comes from the name and not from
    // a failed open.
    writeFile(dir.filePath(QStringLiteral("sub/x.lng")), "[Translation]\r\n0=sub\r\n");
    writeFile(dir.filePath(QStringLiteral("pack.txt")), "[Translation]\r\n0=txt\r\n");
    // Covers folders in the name, a wrong or bare extension, an absent file and a leading blank
    // before a name that would otherwise be found.
    for (const char *name :
         {"sub/x.lng", "../x.lng", "pack.txt", ".lng", "missing.lng", "/etc/x.lng", " fr.lng"}) {
        EXPECT_FALSE(pack.choose(dir.path(), QString::fromUtf8(name))) << name;
        // On the first round the pack old.lng is still in use from above, so a refused name must
        // also switch back to the built-in texts and not just report false.
        EXPECT_FALSE(pack.fromPack()) << name;
    }
}

TEST(LanguagePackFile, ListEntriesAndTheirPackNames)
{
    QTemporaryDir dir;
    for (const char *name : {"zz.lng", "eng.lng", "Abc.LNG", "notes.txt"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "[Menu]\r\n");
    const QStringList entries = languagepacks::listEntries(dir.path());
    // The built-in Russian comes first and English second, and the remaining packs follow by file
    // name. "Abc.LNG" shows that the extension counts in any case, and notes.txt is left out.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Русский"), QStringLiteral("English"),
                                    QStringLiteral("Abc.LNG"), QStringLiteral("zz.lng")}));
    // Entry 0 has no file; its empty name is what choose() takes as the built-in language.
    EXPECT_EQ(languagepacks::packForEntry(0, entries[0]), QString());
    EXPECT_EQ(languagepacks::packForEntry(1, entries[1]), QStringLiteral("eng.lng"));
    EXPECT_EQ(languagepacks::packForEntry(3, entries[3]), QStringLiteral("zz.lng"));
    EXPECT_EQ(languagepacks::entryForPack(entries, QStringLiteral("eng.lng")), 1);
    EXPECT_EQ(languagepacks::entryForPack(entries, QStringLiteral("zz.lng")), 3);
    // A remembered pack that has since gone from the folder selects entry 0, so the list still has
    // a valid selection.
    EXPECT_EQ(languagepacks::entryForPack(entries, QStringLiteral("gone.lng")), 0);

    // Without eng.lng there is no "English" entry and the second place belongs to an ordinary
    // pack, so an index of 1 alone does not mean English. The empty file is listed too, because
    // listing goes by name and not by content.
    QTemporaryDir noEnglish;
    writeFile(noEnglish.filePath(QStringLiteral("de.lng")), "");
    EXPECT_EQ(languagepacks::listEntries(noEnglish.path()),
              (QStringList{QStringLiteral("Русский"), QStringLiteral("de.lng")}));
}

TEST(LanguagePackFile, ShippedEnglishPackIsCompleteAndLeavesNoPlaceholder)
{
    const auto check = languagepacks::checkPack(kShippedEnglish);
    ASSERT_TRUE(check.ok()) << check.error().toStdString();
    EXPECT_EQ(check.value().encoding, QStringLiteral("UTF-8"));
    // Checked both ways: the pack lacks no known key and has none that the program does not know.
    EXPECT_EQ(check.value().missingKeys, QStringList());
    EXPECT_EQ(check.value().unknownKeys, QStringList());
    EXPECT_EQ(check.value().unknownSections, QStringList());

    LanguagePack pack;
    ASSERT_TRUE(pack.loadPackFile(kShippedEnglish));
    const QList<CaptionAssignment> list = captiontable::assignments(pack);
    for (const CaptionAssignment &a : list) {
        // Since a missing key reads as "null" or "str_N", finding either in a caption reveals a
        // key that the caption table uses and the pack lacks.
        EXPECT_FALSE(a.text.contains(QStringLiteral("null"))) << a.control.toStdString();
        EXPECT_FALSE(a.text.contains(QStringLiteral("str_"))) << a.control.toStdString();
        EXPECT_FALSE(a.text.contains(QStringLiteral("'/n'"))) << a.control.toStdString();
    }
    // Every own text of the windows is translated, not left in the built-in Russian.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    // A missing own text leaves no placeholder behind, because it falls back to Russian; Cyrillic
    // letters are the only sign of the gap.
    for (const QString &key : LanguagePack::extraKeys())
        EXPECT_FALSE(pack.extra(key).contains(cyrillic)) << key.toStdString();
    EXPECT_EQ(lastTextOf(list, "TForm2", "Button13"), QStringLiteral("Save file"));
    EXPECT_EQ(lastTextOf(list, "TForm2", ""), QStringLiteral("Settings"));
    EXPECT_EQ(lastTextOf(list, "TForm1", "NewMenuFile"),
              QStringLiteral("New menu file    (Ctrl+N)"));
    EXPECT_EQ(lastTextOf(list, "TForm11", "lbl1"),
              QStringLiteral("Choose which files \r\n this program should open"));
}

TEST(LanguagePackFile, BuiltInCaptionsCutAsTheWindowsShowThem)
{
    LanguagePack pack;
    pack.loadBuiltIn();
    const QList<CaptionAssignment> list = captiontable::assignments(pack);
    EXPECT_EQ(lastTextOf(list, "TForm2", "Button13"), QStringLiteral("Сохранить файл"));
    EXPECT_EQ(lastTextOf(list, "TForm2", "RadioButton8"), QStringLiteral("Авто"));
    EXPECT_EQ(lastTextOf(list, "TForm2", ""), QStringLiteral("Настройки"));
    EXPECT_EQ(lastTextOf(list, "TForm2", "Label11"), QStringLiteral("Размер:"));
    // String 107 has these words followed by a bar and a longer explanation; the check box shows
    // just the part before the bar.
    EXPECT_EQ(lastTextOf(list, "TForm5", "CheckBox2"),
              QStringLiteral("Атрибут Скрыта (flag hidden)"));
    EXPECT_EQ(lastTextOf(list, "TForm4", "Button12"),
              QStringLiteral("Загрузить стандартный шаблон(appshellmenu)"));
    // Every control named by the numbered table and every own text is there.
    for (const QString &key : LanguagePack::extraKeys())
        EXPECT_FALSE(pack.extra(key).isEmpty()) << key.toStdString();
}

TEST(LanguagePackFile, CheckReportsMissingAndUnknownKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.lng"));
    writeFile(path, textcodec::encodeCp1251(
                        QStringLiteral("[Menu]\r\nmFile=Файл\r\nmOops=x\r\n[Colours]\r\n")));
    const auto check = languagepacks::checkPack(path);
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.value().encoding, QStringLiteral("Windows-1251"));
    // Place 185 has no built-in text, yet a pack without it is reported as incomplete.
    EXPECT_TRUE(check.value().missingKeys.contains(QStringLiteral("Translation/185")));
    EXPECT_TRUE(check.value().missingKeys.contains(QStringLiteral("Menu/About")));
    EXPECT_FALSE(check.value().missingKeys.contains(QStringLiteral("Menu/mFile")));
    // Comparing the whole list shows that the valid mFile is not reported along with mOops. Keys
    // are named as "Section/key", and an unknown section is listed by its name even when it is
    // empty.
    EXPECT_EQ(check.value().unknownKeys, QStringList{QStringLiteral("Menu/mOops")});
    EXPECT_EQ(check.value().unknownSections, QStringList{QStringLiteral("Colours")});
    // A file that cannot be read is an error, not a report in which every key is missing.
    EXPECT_FALSE(languagepacks::checkPack(dir.filePath(QStringLiteral("none.lng"))).ok());
}

TEST(LanguagePackFile, TranslatorContactOpensOnlyWebAndMailAddresses)
{
    const std::pair<const char *, const char *> cases[] = {
        {"example.com", "http://example.com"},
        {"site.RU/me", "http://site.RU/me"},
        {"ann@example.org", "MAILTO:ann@example.org"},
        {"mailto:ann@example.org", "mailto:ann@example.org"},
        {"https://example.org", "https://example.org"},
        {"Ann Smith", ""},
        {"", ""},
    };
    for (const auto &[contact, address] : cases)
        EXPECT_EQ(languagepacks::contactAddress(QString::fromUtf8(contact)),
                  QString::fromUtf8(address))
            << contact;
    // The @ is enough here; no dot has to follow it.
    EXPECT_TRUE(languagepacks::contactLooksLikeLink(QStringLiteral("x@y")));
    EXPECT_FALSE(languagepacks::contactLooksLikeLink(QStringLiteral("Ann Smith")));
}

TEST(LanguagePackFile, FirstStartChoosesEnglishOutsideRussianAndUkrainian)
{
    const std::pair<QLocale::Language, bool> cases[] = {{QLocale::German, true},
                                                        {QLocale::English, true},
                                                        {QLocale::Russian, false},
                                                        {QLocale::Ukrainian, false}};
    for (const auto &[language, english] : cases) {
        // A new empty folder for each language: settings saved by the previous round would make
        // this an ordinary start, where the system language no longer decides.
        QTemporaryDir dir;
        settingsfile::Machine machine;
        // The language is handed in through the machine description, so the outcome does not
        // depend on the computer running the test.
        machine.systemLanguage = language;
        AppContext app;
        app.load(dir.path(), machine, QStringLiteral(QUILLON_DEFAULTS_DIR));
        // The English pack is put into the data folder for each of these languages; only the
        // setting that selects it differs.
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("eng.lng")))) << language;
        EXPECT_EQ(app.settings.langFile, english ? QStringLiteral("eng.lng") : QString())
            << language;
        EXPECT_EQ(app.strings.fromPack(), english) << language;
        // load() has already applied the choice, so the strings can be used without a separate
        // call to choose().
        EXPECT_EQ(app.strings.str(28),
                  english ? QStringLiteral("Refresh") : QStringLiteral("Обновить"));
    }
}
