#include "base/cappedfile.h"
#include "base/result.h"
#include "document/resources.h"
#include "options/languagepack.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    static const QRegularExpression re(QStringLiteral("%[1-9]"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// The Core.<key> lines of a pack's [Extra] section.
QHash<QString, QString> coreLines(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QHash<QString, QString> lines;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QStringLiteral("Core.")))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = line.mid(5, eq - 5).trimmed();
        EXPECT_FALSE(lines.contains(key)) << "Core." << key.toStdString() << " twice";
        lines.insert(key, line.mid(eq + 1));
    }
    return lines;
}

} // namespace

TEST(Messages, EveryKeyHasBothTextsWithTheSameArgumentsAndAnEnglishPackLine)
{
    const QHash<QString, QString> english =
        coreLines(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng"));
    for (quint16 k = 0; k < msg::KeyCount; ++k) {
        const auto key = msg::Key(k);
        const QString name = messages::keyName(key);
        const std::string shown = name.toStdString();
        const QString en = messages::builtInText(key, MessageLanguage::English);
        const QString ru = messages::builtInText(key, MessageLanguage::Russian);
        EXPECT_FALSE(en.trimmed().isEmpty()) << shown;
        EXPECT_FALSE(ru.trimmed().isEmpty()) << shown;
        EXPECT_EQ(placeholders(en), placeholders(ru)) << shown;
        EXPECT_EQ(messages::keyOfName(name), key) << shown;
        if (key == msg::Text)
            continue; // a text without a key yet: shown as it is
        ASSERT_TRUE(english.contains(name)) << "eng.lng has no Core." << shown;
        EXPECT_EQ(placeholders(english.value(name)), placeholders(en)) << shown;
    }
}

TEST(Messages, RenderFillsArgumentsOnceAndNestsReasons)
{
    const Message reason(msg::CannotReadFile, QStringLiteral("/a/%2"), QStringLiteral("%1 gone"));
    EXPECT_EQ(messages::render(reason, MessageLanguage::English),
              QStringLiteral("Cannot read \"/a/%2\": %1 gone"));
    const Message wrapped(msg::CannotWriteFile, QStringLiteral("/b"), reason);
    EXPECT_EQ(
        messages::render(wrapped, MessageLanguage::Russian),
        QStringLiteral("Не удалось записать \"/b\": Не удалось прочитать \"/a/%2\": %1 gone"));
    EXPECT_EQ(wrapped.kind(), MessageKind::WriteFailed);
    EXPECT_EQ(Message(msg::FileTooLarge, QStringLiteral("x"), 7).argText(1), QStringLiteral("7"));
}

TEST(Messages, LanguageFollowsTheSystemLanguageRule)
{
    EXPECT_EQ(messages::languageFor(QLocale::Russian), MessageLanguage::Russian);
    EXPECT_EQ(messages::languageFor(QLocale::Ukrainian), MessageLanguage::Russian);
    EXPECT_EQ(messages::languageFor(QLocale::English), MessageLanguage::English);
    EXPECT_EQ(messages::languageFor(QLocale::German), MessageLanguage::English);
}

TEST(Messages, PackOverridesByKeyAndFallsBackToItsLanguage)
{
    const Message m(msg::FileNotFound, QStringLiteral("m.xml"));
    LanguagePack pack;
    pack.loadBuiltIn();
    EXPECT_EQ(pack.text(m), QStringLiteral("Файл не найден: \"m.xml\""));
    pack.loadPackText(QStringLiteral("[Extra]\r\nCore.FileNotFound=Keine Datei: %1\r\n"));
    EXPECT_EQ(pack.text(m), QStringLiteral("Keine Datei: m.xml"));
    // A key the pack does not have reads in English, not in Russian.
    EXPECT_EQ(pack.text(Message(msg::NotARegularFile, QStringLiteral("f"))),
              QStringLiteral("\"f\" is not a regular file"));
}

TEST(ResultShape, FailuresCarryTheirKindAndValueOfAFailureStops)
{
    QTemporaryDir dir;
    const Result<QByteArray> missing =
        cappedfile::readFileResult(dir.filePath(QStringLiteral("none")), 10);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message().key(), msg::FileNotFound);
    EXPECT_EQ(missing.kind(), MessageKind::Unreadable);
    EXPECT_EQ(cappedfile::readFileResult(dir.path(), 10).message().key(), msg::NotARegularFile);
    const Result<int> carried = Result<int>::failure(missing.status());
    EXPECT_EQ(carried.message(), missing.message());
    EXPECT_TRUE(Status().ok());
    EXPECT_EQ(Status().kind(), MessageKind::Notice);
    EXPECT_DEATH((void)carried.value(), "value\\(\\) of a failure");
}
