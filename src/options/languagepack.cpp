#include "options/languagepack.h"

#include "document/resources.h"
#include "document/textcodec.h"

#include <QFile>
#include <QRegularExpression>

QString LanguagePack::expandLineBreaks(const QString &s)
{
    static const QRegularExpression marker(QStringLiteral("'/n'"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = s;
    return out.replace(marker, QStringLiteral("\r\n"));
}

void LanguagePack::loadBuiltIn()
{
    ensureQuillonResources();
    QFile f(QStringLiteral(":/rus"));
    QStringList lines;
    if (f.open(QIODevice::ReadOnly)) {
        // Lines end with CR LF; a lone CR or LF inside a line is text.
        const QString all = textcodec::decodeUtf8OrCp1251(f.readAll());
        lines = all.split(QStringLiteral("\r\n"));
        if (all.endsWith(QStringLiteral("\r\n")))
            lines.removeLast();
    }
    const int builtIn = kCount - 1; // string 185 has no built-in text
    for (int n = 0; n < builtIn; ++n)
        m_strings[n] = n < lines.size() ? lines.at(n) : QString();
    for (QString &s : m_strings)
        s = expandLineBreaks(s);
}

QString LanguagePack::str(int n) const
{
    if (n < 0 || n >= m_strings.size())
        return {};
    return m_strings.at(n);
}
