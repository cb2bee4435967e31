#include "options/languagepack.h"

#include "base/textcodec.h"
#include "document/resources.h"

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

    QFile own(QStringLiteral(":/rus_own"));
    if (own.open(QIODevice::ReadOnly))
        loadOwnStrings(textcodec::decodeUtf8OrCp1251(own.readAll()));
}

QString LanguagePack::ownKey(Own id)
{
    static const char *const keys[kOwnCount] = {
        "OpenFileDialog", "OpenFolderDialog", "SaveFolderDialog",
        "SaveZipDialog",  "SaveXmlDialog",    "SaveHiddenUidDialog",
    };
    const int n = int(id);
    return n >= 0 && n < kOwnCount ? QString::fromLatin1(keys[n]) : QString();
}

QString LanguagePack::own(Own id) const
{
    const int n = int(id);
    return n >= 0 && n < m_own.size() ? m_own.at(n) : QString();
}

void LanguagePack::loadOwnStrings(const QString &packText)
{
    // The pack's INI form: sections and keys in any letter case, ";"
    // comment lines, blanks around "=" dropped, the first of repeated keys.
    bool inSection = false;
    QList<bool> taken(kOwnCount, false);
    for (const QString &raw : packText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2)
                            .trimmed()
                            .compare(QLatin1String("Quillon"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        for (int n = 0; n < kOwnCount; ++n) {
            if (!taken[n] && key.compare(ownKey(Own(n)), Qt::CaseInsensitive) == 0) {
                m_own[n] = expandLineBreaks(line.mid(eq + 1).trimmed());
                taken[n] = true;
            }
        }
    }
}

QString LanguagePack::str(int n) const
{
    if (n < 0 || n >= m_strings.size())
        return {};
    return m_strings.at(n);
}
