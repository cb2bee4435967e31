/*
 * Checks the Russian string table bundled with the program, the separate set of the program's own
 * texts, and how a loaded pack overrides them. One test reads the raw resource bytes; later ones
 * see the same table through LanguagePack, where a text is found by number with str(), by enum
 * with own(), or by message key with text(). Packs are local to a test, so no state passes between
 * tests. Inside a test loads build on each other: the built-in texts come first, and a pack read
 * afterwards replaces what it names.
 */
#include "document/resources.h"
#include "options/languagepack.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A resource that cannot be opened gives an empty array, which the caller's first assertion turns
// into a failure.
QByteArray builtInBytes()
{
    ensureQuillonResources();
    QFile f(QStringLiteral(":/rus"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(LanguagePackBuiltIn, ResourceHolds185CrLfLines)
{
    const QByteArray bytes = builtInBytes();
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Pairs, line feeds and carriage returns are counted apart: equal counts mean that each of the
    // two characters occurs only as half of a pair. One lone carriage return would make the last
    // count 186.
    EXPECT_EQ(bytes.count("\r\n"), 185);
    EXPECT_EQ(bytes.count('\n'), 185); // no bare line feeds inside a string
    EXPECT_EQ(bytes.count('\r'), 185);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(LanguagePackBuiltIn, StringsMatchTheirTexts)
{
    LanguagePack pack;
    pack.loadBuiltIn();
    ASSERT_EQ(pack.size(), LanguagePack::kCount);
    // One more than the resource's 185 lines: valid numbers run from 0 to 185, and string 185 is
    // empty, as the next test shows.
    ASSERT_EQ(pack.size(), 186);

    const std::pair<int, QString> cases[] = {
        {0, QStringLiteral("Файл не выбран или путь прописан неверно!")},
        {2, QStringLiteral("Текущий файл был изменён но не сохранён ")}, // trailing blank kept
        {3, QStringLiteral("Сохранить?")},
        {22, QString()},
        {54, QStringLiteral("Cвой:")}, // Latin C, as the table has it
        {73, QStringLiteral("добавлять постфикс <dtd> ")},
        {80, QString()},
        {82, QStringLiteral("Перетащите в это окно файл вашего меню или папку rofs \r\n или mif "
                            "иконку.\r\n    Либо нажмите \r\n    \"Открыть файл\"")},
        {101, QStringLiteral("Корневая папка")},
        {102, QStringLiteral("(пусто)")},
        {107, QStringLiteral("Атрибут Скрыта (flag hidden)|Все ярлыки помещённые в эту папку не "
                             "будут видны в меню")},
        {110, QStringLiteral("Обновление успешно завершено \r\nТеперь ваша версия: v")},
        {184, QStringLiteral("Двойной клик - удалить из списка")},
    };
    for (const auto &[n, expected] : cases)
        EXPECT_EQ(pack.str(n), expected) << "string " << n;

    EXPECT_EQ(pack.str(19), QStringLiteral("Для скрытия значков из меню понадобиться файл\r\n"
                                           "который лежит в смарте по пути\r\n"
                                           "\"Z:\\Private\\10202be9\\101F8847.txt\"\r\n"
                                           "Программа не обнаружила этот файл.\r\n"
                                           "Хотите указать его вручную?"));
    EXPECT_EQ(pack.str(1), QStringLiteral("Выберите файл..."));
    // 54 must not have been "corrected" to a Cyrillic С.
    EXPECT_EQ(pack.str(54).at(0), QLatin1Char('C'));
}

TEST(LanguagePackBuiltIn, EveryStringIsLoadedAndNoMarkerRemains)
{
    LanguagePack pack;
    pack.loadBuiltIn();
    int empty = 0;
    // Stops before the empty string 185, so the count of empty strings covers just 22 and 80.
    for (int n = 0; n < 185; ++n) {
        const QString s = pack.str(n);
        if (s.isEmpty())
            ++empty;
        EXPECT_FALSE(s.contains(QStringLiteral("'/n'"), Qt::CaseInsensitive)) << n;
        EXPECT_EQ(s.count(u'\n'), s.count(QStringLiteral("\r\n"))) << n;
    }
    EXPECT_EQ(empty, 2); // strings 22 and 80
    EXPECT_TRUE(pack.str(185).isEmpty());
    EXPECT_TRUE(pack.str(-1).isEmpty());
    EXPECT_TRUE(pack.str(186).isEmpty());

    // A second load on the same pack must leave each number with the text it had after one load.
    LanguagePack again;
    again.loadBuiltIn();
    again.loadBuiltIn();
    for (int n = 0; n < LanguagePack::kCount; ++n)
        EXPECT_EQ(again.str(n), pack.str(n)) << n;
}

TEST(LanguagePackBuiltIn, LineBreakMarkerInAnyCase)
{
    const std::pair<QString, QString> cases[] = {
        {"a'/n'b", "a\r\nb"},     {"a'/N'b", "a\r\nb"},
        {"'/n''/N'", "\r\n\r\n"}, {"a/nb", "a/nb"}, // without the apostrophes it is text
        {"a'/ n'b", "a'/ n'b"},   {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(LanguagePack::expandLineBreaks(in), out) << in.toStdString();
}

TEST(LanguagePackBuiltIn, TilePicturesAreBundled)
{
    ensureQuillonResources();
    for (const char *name : {"folderimg", "appimg", "urlico", "jmidletimg"}) {
        const QImage img(QStringLiteral(":/pictures/") + QLatin1String(name));
        EXPECT_FALSE(img.isNull()) << name;
        EXPECT_GE(img.width(), 48) << name;
        EXPECT_EQ(img.width(), img.height()) << name;
    }
}

TEST(LanguagePackOwn, BuiltInTextsAndAPackSection)
{
    LanguagePack pack;
    pack.loadBuiltIn();
    // Relies on Own counting up from 0 without gaps, so that the cast reaches each text.
    for (int n = 0; n < LanguagePack::kOwnCount; ++n)
        EXPECT_FALSE(pack.own(LanguagePack::Own(n)).isEmpty()) << n;
    EXPECT_EQ(pack.own(LanguagePack::Own::OpenFileDialog),
              QStringLiteral("Выберите файл *.xml или 101F8847.txt или zip архив с файлами"));
    EXPECT_EQ(pack.own(LanguagePack::Own::SaveFolderDialog), QStringLiteral("Выберите папку"));

    // Only the "Extra" section counts; a key the pack lacks keeps its text.
    pack.loadOwnStrings(QStringLiteral("[Translation]\r\nTForm1.SaveXmlDialog=wrong\r\n"
                                       "[extra]\r\n; a comment\r\n"
                                       "tform1.saveXmlDialog = Save the menu file\r\n"
                                       "TForm1.SaveXmlDialog=second\r\n"
                                       "TForm1.SaveZipDialog=Two'/n'lines\r\n"));
    // Section and key names match in any letter case, blanks around the equals sign fall away, and
    // the first of two equal keys wins, so neither "wrong" nor "second" gets through.
    EXPECT_EQ(pack.own(LanguagePack::Own::SaveXmlDialog), QStringLiteral("Save the menu file"));
    EXPECT_EQ(pack.own(LanguagePack::Own::SaveZipDialog), QStringLiteral("Two\r\nlines"));
    EXPECT_EQ(pack.own(LanguagePack::Own::SaveFolderDialog), QStringLiteral("Выберите папку"));
}

// A window shows the core's messages by key: the built-in Russian, the
// shipped English pack's Core.<key>, or another pack's override.
TEST(LanguagePackOwn, CoreMessagesReadInThePacksLanguage)
{
    const Message choose(msg::HiddenFileChoose);
    // The inner message is an argument of the outer one and has to come out in the same language;
    // only the quoted paths stay as they are.
    const Message cannot(msg::CannotReadFile, QStringLiteral("/a/меню.xml"),
                         Message(msg::FileNotFound, QStringLiteral("b")));
    LanguagePack pack;
    pack.loadBuiltIn();
    EXPECT_EQ(pack.text(choose), QStringLiteral("Выберите файл"));
    EXPECT_EQ(pack.text(cannot),
              QStringLiteral("Не удалось прочитать \"/a/меню.xml\": Файл не найден: \"b\""));

    // Loaded into the pack that already holds the Russian texts; the same Message objects now read
    // in English, since a message carries a key and arguments rather than finished text.
    ASSERT_TRUE(pack.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")).ok());
    EXPECT_EQ(pack.text(choose), QStringLiteral("Choose a file"));
    EXPECT_EQ(pack.text(cannot),
              QStringLiteral("Cannot read \"/a/меню.xml\": No such file: \"b\""));

    pack.loadPackText(QStringLiteral("[Extra]\r\nCore.HiddenFileChoose=Pick one\r\n"));
    EXPECT_EQ(pack.text(choose), QStringLiteral("Pick one"));
}
