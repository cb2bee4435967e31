// Answers the core composes from several pieces (a message and the field it
// names, a text around a list of characters, a failure and its detail) read
// in the English pack as whole sentences, the parts filled in carried over.
#include "edits/changing.h"
#include "edits/creation.h"
#include "edits/properties.h"
#include "edits/tilepicture.h"
#include "options/languagepack.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ComposedCoreAnswers, ReadAsWholeSentencesInTheEnglishPack)
{
    LanguagePack pack;
    pack.loadBuiltIn();
    ASSERT_TRUE(pack.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")).ok());

    properties::IconFields fields;
    fields.iconId = {QStringLiteral("12a"), true};
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("pictures.zip"));

    const struct
    {
        QString core;
        QString english;
    } cases[] = {
        {creation::refusedInField(creation::kForbiddenCharsMessage, QStringLiteral("grid")),
         QStringLiteral("Error!\r\nThe characters <>\\/\"|:*? are not allowed\r\nField: grid")},
        {creation::refusedInField(creation::kAttributeCharsMessage, QStringLiteral("url")),
         QStringLiteral("Error!\r\nThe characters <>\" are not allowed\r\nField: url")},
        {properties::kBadNameMessage, QStringLiteral("Characters not allowed: \"<>\\/\"|:*?\"")},
        {properties::checkIconFields(fields).error(),
         QStringLiteral("\"12a\": an icon number must be a decimal number")},
        {tilepicture::picture(archive, QStringLiteral("x.png")).error(),
         QStringLiteral("The icon is not in the database: x.png")},
        {tilepicture::checkKey(QStringLiteral("Big Name")).error(),
         QStringLiteral("\"Big Name\": an icon name may hold up to 64 characters a-z 0-9 _ & ; . "
                        "-")},
        {changing::kEmptyIdentifiersMessage,
         QStringLiteral("Error! Not every identifier field is filled in!\r\nIdentifiers cannot "
                        "be empty or only a blank")},
        {changing::kForbiddenNameMessage,
         QStringLiteral("\r\nA name cannot contain these characters\r\n<>\\/\"|:*?")},
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(c.core.isEmpty());
        EXPECT_EQ(pack.translated(c.core), c.english) << c.core.toStdString();
    }
}
