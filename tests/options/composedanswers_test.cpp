// Answers the core composes from several pieces (a message and the field it
// names, a text around a list of characters, a failure and its detail) read
// in the English pack as whole sentences, the parts filled in carried over.
#include "edits/changing.h"
#include "edits/creation.h"
#include "edits/properties.h"
#include "edits/tilepicture.h"
#include "mif/mifunpacker.h"
#include "options/languagepack.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

creation::NewItemFields folderWithGridName(const QString &name)
{
    creation::NewItemFields f;
    f.mode = creation::CreationMode::Folder;
    f.shortName = name;
    return f;
}

creation::NewItemFields folderWithListName(const QString &name)
{
    creation::NewItemFields f = folderWithGridName(QStringLiteral("ok"));
    f.longName = name;
    return f;
}

} // namespace

TEST(ComposedCoreAnswers, ReadAsWholeSentencesInTheEnglishPack)
{
    LanguagePack pack;
    pack.loadBuiltIn();
    ASSERT_TRUE(pack.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")).ok());

    properties::IconFields fields;
    fields.iconId = {QStringLiteral("12a"), true};
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("pictures.zip"));

    // Messages by key: nested reasons and arguments fill the pack's texts,
    // whose line breaks ('/n') become CR LF.
    const struct
    {
        Message message;
        QString english;
    } keyed[] = {
        {creation::checkFields(folderWithGridName(QStringLiteral("a:b")), true, nullptr).message(),
         QStringLiteral("Error!\r\nThe characters <>\\/\"|:*? are not allowed\r\nField: "
                        "short_name")},
        {creation::checkFields(folderWithListName(QStringLiteral("a\"b")), true, nullptr).message(),
         QStringLiteral("Error!\r\nThe characters <>\" are not allowed\r\nField: long_name")},
        {properties::checkNewName(QStringLiteral("a|b")).message(),
         QStringLiteral("Characters not allowed: \"<>\\/\"|:*?\"")},
        {properties::checkIconFields(fields).message(),
         QStringLiteral("\"12a\": an icon number must be a decimal number")},
        {tilepicture::picture(archive, QStringLiteral("x.png")).message(),
         QStringLiteral("The icon is not in the database: x.png")},
        {tilepicture::checkKey(QStringLiteral("Big Name")).message(),
         QStringLiteral("\"Big Name\": an icon name may hold up to 64 characters a-z 0-9 _ & ; . "
                        "-")},
        {Message(msg::EditIdentifiersIncomplete),
         QStringLiteral("Error! Not every identifier field is filled in!\r\nIdentifiers cannot "
                        "be empty or only a blank")},
        {changing::checkName(QStringLiteral("a*b")).message(),
         QStringLiteral("A name cannot contain these characters\r\n<>\\/\"|:*?")},
        {MifUnpacker::corruptedMessage(),
         QStringLiteral("Hm! maybe this is corrupted mif file?! Operation was canceled\r\nNo "
                        "icons were found in the MIF file!")},
    };
    for (const auto &c : keyed) {
        ASSERT_FALSE(c.message.isEmpty());
        EXPECT_NE(c.message.key(), msg::Text) << c.english.toStdString();
        EXPECT_EQ(pack.text(c.message), c.english) << c.english.toStdString();
    }
}

// A window shows "\n" and CR LF as line breaks but a lone CR as nothing, so
// the built-in texts of the edits, the DTD languages and the options break
// lines with "\n" only; packs write '/n', which loading turns into CR LF.
TEST(ComposedCoreAnswers, BuiltInTextsBreakLinesAsWindowsShowThem)
{
    static const QStringList kPrefixes = {
        QStringLiteral("Edit"), QStringLiteral("Dtd"), QStringLiteral("LanguageList"),
        QStringLiteral("Association"), QStringLiteral("NameSync")};
    LanguagePack english;
    english.loadBuiltIn();
    ASSERT_TRUE(english.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")).ok());
    int broken = 0;
    for (quint16 k = 0; k < msg::KeyCount; ++k) {
        const auto key = msg::Key(k);
        const QString keyName = messages::keyName(key);
        if (std::none_of(kPrefixes.begin(), kPrefixes.end(),
                         [&](const QString &p) { return keyName.startsWith(p); }))
            continue;
        const std::string name = keyName.toStdString();
        for (const MessageLanguage language : {MessageLanguage::English, MessageLanguage::Russian})
            EXPECT_FALSE(messages::builtInText(key, language).contains(u'\r')) << name;
        const QString packText = english.extra(QStringLiteral("Core.") + messages::keyName(key));
        // Every CR of a pack's text is the start of a CR LF.
        EXPECT_EQ(packText.count(u'\r'), packText.count(QStringLiteral("\r\n"))) << name;
        if (messages::builtInText(key, MessageLanguage::English).contains(u'\n')) {
            ++broken;
            EXPECT_EQ(packText.count(QStringLiteral("\r\n")),
                      messages::builtInText(key, MessageLanguage::English).count(u'\n'))
                << name;
        }
    }
    EXPECT_GT(broken, 0);
}
