// The Core.* texts of the language packs translate the core's answers by their
// built-in text, so each must stay word for word what the core says: a changed
// message would otherwise silently lose its translation.
#include "options/languagepack.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kSourceRoot = QStringLiteral(QUILLON_TEST_SOURCE "/../src");
const QString kShippedEnglish = QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng");

// Folders whose texts reach the user only through their own windows or the
// command line, which say things in their own words.
const QStringList kNotCore = {QStringLiteral("ui"), QStringLiteral("cli")};

QString lfBreaks(QString s)
{
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

// The string literals of C++ text, adjacent ones joined, escapes undone.
QStringList literalsOf(const QString &code)
{
    QStringList out;
    QString current;
    bool open = false; // a literal that the next adjacent one continues
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = code[i];
        if (c == u'/' && i + 1 < n && code[i + 1] == u'/') {
            i = code.indexOf(u'\n', i);
            i = i < 0 ? n : i;
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'*') {
            i = code.indexOf(QLatin1String("*/"), i + 2);
            i = i < 0 ? n : i + 2;
        } else if (c == u'\'') {
            // A character literal such as '"' must not open a string.
            ++i;
            while (i < n && code[i] != u'\'')
                i += code[i] == u'\\' ? 2 : 1;
            ++i;
            if (open)
                out << current;
            open = false;
        } else if (c == u'"') {
            if (!open)
                current.clear();
            for (++i; i < n && code[i] != u'"'; ++i) {
                if (code[i] != u'\\' || i + 1 >= n) {
                    current += code[i];
                    continue;
                }
                const QChar e = code[++i];
                current += e == u'n'   ? QChar(u'\n')
                           : e == u'r' ? QChar(u'\r')
                           : e == u't' ? QChar(u'\t')
                                       : e;
            }
            ++i;
            open = true;
        } else {
            // Letters before a quote are a prefix (u"", u8""), not a break
            // between two literals.
            if (open && !c.isSpace() &&
                !(c.isLetterOrNumber() && i + 1 < n &&
                  (code[i + 1] == u'"' || code[i + 1].isLetterOrNumber()))) {
                out << current;
                open = false;
            }
            ++i;
        }
    }
    if (open)
        out << current;
    return out;
}

QStringList coreLiterals()
{
    QStringList all;
    QDirIterator it(kSourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString folder = path.mid(kSourceRoot.size() + 1).section(u'/', 0, 0);
        if (kNotCore.contains(folder))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString &literal : literalsOf(QString::fromUtf8(f.readAll())))
            all << lfBreaks(literal);
    }
    return all;
}

// Whether text stands in a literal as whole lines. An open part at the end
// (or the start) may instead be a value the core appends to (or puts before)
// the literal, which then ends (or starts) with the rest.
bool saidByTheCore(const QString &text, const QStringList &literals)
{
    static const QRegularExpression leadingHole(QStringLiteral("^%[1-9]"));
    static const QRegularExpression trailingHole(QStringLiteral("%[1-9]$"));
    const auto wholeLines = [](const QString &core, bool prepended, bool appended) {
        return QRegularExpression((prepended ? QStringLiteral("^") : QStringLiteral("(^|\\n)")) +
                                  QRegularExpression::escape(core) +
                                  (appended ? QStringLiteral("$") : QStringLiteral("($|\\n)")));
    };
    const bool prepended = text.contains(leadingHole);
    const bool appended = text.contains(trailingHole) && text.size() > 2;
    const QRegularExpression said[2] = {
        wholeLines(text, false, false),
        wholeLines(text.mid(prepended ? 2 : 0).chopped(appended ? 2 : 0), prepended, appended)};
    for (const QString &literal : literals) {
        if (literal.contains(said[0]) || ((prepended || appended) && literal.contains(said[1])))
            return true;
    }
    return false;
}

QStringList holesOf(const QString &text)
{
    static const QRegularExpression hole(QStringLiteral("%[1-9]"));
    QStringList holes;
    for (auto it = hole.globalMatch(text); it.hasNext();)
        holes << it.next().captured();
    holes.sort();
    return holes;
}

QStringList coreKeys()
{
    QStringList keys;
    for (const QString &key : LanguagePack::extraKeys()) {
        // Keys of the message table are not matched by wording.
        if (key.startsWith(QLatin1String("Core.")) &&
            messages::keyOfName(QStringView(key).mid(5)) == msg::KeyCount)
            keys << key;
    }
    return keys;
}

} // namespace

TEST(CoreTexts, LiteralsAreReadAsTheCompilerJoinsThem)
{
    const QString code = QStringLiteral(
        "// \"not this\"\n"
        "f(QStringLiteral(\"Файл \\\"%1\\\" \"\n   \"слишком\\r\\nвелик\"), '\"', u8\"b\\\\\");\n"
        "/* \"nor this\" */ g(\"x\" + y, \"z\");");
    EXPECT_EQ(literalsOf(code),
              QStringList({QStringLiteral("Файл \"%1\" слишком\r\nвелик"), QStringLiteral("b\\"),
                           QStringLiteral("x"), QStringLiteral("z")}));
}

TEST(CoreTexts, EveryCoreKeyIsWhatTheCoreSaysWithTheSameOpenParts)
{
    const QStringList keys = coreKeys();
    ASSERT_FALSE(keys.isEmpty());
    const QStringList literals = coreLiterals();
    ASSERT_GT(literals.size(), 100);

    LanguagePack builtIn;
    builtIn.loadBuiltIn();
    LanguagePack english;
    ASSERT_TRUE(english.loadPackFile(kShippedEnglish));
    QStringList builtInTexts;
    for (const QString &key : keys) {
        const QString text = lfBreaks(builtIn.extra(key));
        EXPECT_TRUE(saidByTheCore(text, literals))
            << key.toStdString() << " is not the core's text: " << text.toStdString();
        EXPECT_EQ(holesOf(text), holesOf(english.extra(key))) << key.toStdString();
        // Of two keys with one text only the first would ever translate.
        EXPECT_FALSE(builtInTexts.contains(text)) << key.toStdString() << " repeats a text";
        builtInTexts << text;
    }
}

TEST(CoreTexts, ChangedCoreTextIsCaught)
{
    const QStringList literals = {lfBreaks(QStringLiteral("XML Файл меню сохранен в ")),
                                  lfBreaks(QStringLiteral("Файл меню не сохранён.\r\n")),
                                  QStringLiteral("Удаление папки"), QStringLiteral(" /скрытый")};
    EXPECT_TRUE(saidByTheCore(QStringLiteral("XML Файл меню сохранен в %1"), literals));
    EXPECT_TRUE(saidByTheCore(QStringLiteral("Файл меню не сохранён."), literals));
    EXPECT_FALSE(saidByTheCore(QStringLiteral("XML Файл меню сохранён в %1"), literals));
    EXPECT_FALSE(saidByTheCore(QStringLiteral("Удаление"), literals)); // only part of a line
    EXPECT_FALSE(saidByTheCore(QStringLiteral("Файл меню не сохранён"), literals));
    EXPECT_TRUE(saidByTheCore(QStringLiteral("%1 /скрытый"), literals));
    EXPECT_FALSE(saidByTheCore(QStringLiteral("%1 /скрыт"), literals));
    EXPECT_FALSE(saidByTheCore(QStringLiteral("%1 папки"), literals));
}
