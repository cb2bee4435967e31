#include "wholedocument/fileinfo.h"

#include "base/textops.h"
#include "document/menuflags.h"

namespace fileinfo {

namespace {

int occurrences(QStringView hay, QStringView needle)
{
    int n = 0;
    for (int at = text::find(hay, needle); at >= 0; at = text::find(hay, needle, at + 1))
        ++n;
    return n;
}

} // namespace

QString Counts::kindName() const
{
    return dialect == MenuDialect::Matrix ? QStringLiteral("matrixmenudata")
                                          : QStringLiteral("appshellmenudata");
}

long long Counts::kilobytes() const
{
    return text::roundHalfEven(double(bytes) / 1024.0);
}

Message Counts::message() const
{
    return Message(msg::FileInfoReport, kindName(), folders, shortcuts, hidden, missing,
                   kilobytes(), bytes);
}

Counts count(const QString &text, MenuDialect dialect)
{
    const DialectTags &tags = DialectTags::of(dialect);
    Counts c;
    c.dialect = dialect;
    c.shortcuts = occurrences(text, tags.appTag);
    c.folders = std::max(0, occurrences(text, tags.folderOpen) - 1);
    const QStringView opening = u"flags=\"";
    for (int at = text::find(text, opening); at >= 0; at = text::find(text, opening, at + 1)) {
        const QStringView value = menuflags::valueAt(text, at);
        c.hidden += menuflags::hasWord(value, u"hidden") ? 1 : 0;
        c.missing += menuflags::hasWord(value, u"missing") ? 1 : 0;
    }
    c.bytes = text::joinCrLfKeeping(text).toUtf8().size();
    return c;
}

} // namespace fileinfo
