// The menu document held as its file's bytes until its text is read.
#include "document/menudocument.h"

#include <gtest/gtest.h>

// A large file is decoded in pieces from its end: characters of every UTF-8
// length must come out whole wherever a piece boundary falls among them.
TEST(MenuDocumentText, ALargeFileDecodesAsAWhole)
{
    // Mostly multi-byte characters, in lines of an odd length: most piece
    // boundaries fall inside a character.
    const QByteArray line = QStringLiteral("<menu:application n=\"\U0001F600\U0001F600\U0001F600"
                                           "€€€€яяяя\"/>\r\n")
                                .toUtf8();
    QByteArray bytes;
    while (bytes.size() < 3 * 1024 * 1024)
        bytes += line;
    MenuDocument doc;
    // A copy of its own, as a file read gives: bytes still shared elsewhere
    // are decoded whole instead.
    doc.loadBytes(QByteArray(bytes.constData(), bytes.size()), QStringLiteral("big.xml"));
    ASSERT_FALSE(doc.loadedUtf8().isEmpty());
    EXPECT_EQ(doc.text(), QString::fromUtf8(bytes));
    EXPECT_TRUE(doc.loadedUtf8().isEmpty());
    EXPECT_EQ(doc.dialect(), MenuDialect::Matrix);
}
