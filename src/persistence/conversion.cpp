#include "persistence/conversion.h"

#include "base/textops.h"
#include "persistence/newfile.h"

#include <QDir>
#include <QFileInfo>

namespace conversion {

namespace {

// Every occurrence of from becomes to; the search goes on after the inserted
// text, so a replacement that contains its own needle cannot loop.
void replaceAll(QString &t, QStringView from, const QString &to)
{
    for (int at = text::find(t, from); at >= 0; at = text::find(t, from, at + to.size()))
        t.replace(at, from.size(), to);
}

// After every attribute opening name=" the "0x" (either case) is dropped.
void stripHexPrefix(QString &t, QStringView attribute)
{
    for (int at = text::find(t, attribute); at >= 0; at = text::find(t, attribute, at + 1)) {
        const int value = at + int(attribute.size());
        if (text::copy(t, value, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
            t.remove(value, 2);
    }
}

// After every attribute opening name=" a missing "0x" is put.
void addHexPrefix(QString &t, QStringView attribute)
{
    for (int at = text::find(t, attribute); at >= 0; at = text::find(t, attribute, at + 1)) {
        const int value = at + int(attribute.size());
        if (text::copy(t, value, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) != 0)
            t.insert(value, QLatin1String("0x"));
    }
}

// Deletes every attribute whose opening (with its leading blank) is given,
// up to and including its closing quote; the blank stays.
void removeAttribute(QString &t, QStringView opening)
{
    for (int at = text::find(t, opening); at >= 0; at = text::find(t, opening, at)) {
        const int start = at + 1;
        const int close = text::find(t, u"\"", at + opening.size());
        if (close < 0)
            break;
        t.remove(start, close - start + 1);
    }
}

// An icon file named without a folder becomes the appshell pack's own name.
void pointIconFilesAtMenuMif(QString &t)
{
    const QStringView opening = u"icon_file=\"";
    const QString menuMif = QStringLiteral("Menu.mif");
    for (int at = text::find(t, opening); at >= 0; at = text::find(t, opening, at + 1)) {
        const int value = at + int(opening.size());
        const int close = text::find(t, u"\"", value);
        if (close < 0)
            break;
        if (!QStringView(t).mid(value, close - value).contains(u'\\'))
            t.replace(value, close - value, menuMif);
    }
}

struct Markers
{
    QStringView rootOpen, rootClose, prefix, otherPrefix, otherRootClose, otherFolderOpen;
};

} // namespace

Result<Converted> convert(const QString &text, MenuDialect from)
{
    const bool toAppshell = from == MenuDialect::Matrix;
    const Markers m = toAppshell ? Markers{u"<menu:data", u"</menu:data>",     u"menu:",
                                           u"appshell:",  u"</appshell:data>", u"<appshell:folder"}
                                 : Markers{u"<appshell:data", u"</appshell:data>", u"appshell:",
                                           u"menu:",          u"</menu:data>",     u"<menu:folder"};
    const MenuDialect to = toAppshell ? MenuDialect::Appshell : MenuDialect::Matrix;
    const int root = text::find(text, m.rootOpen);
    const int rootEnd = root < 0 ? -1 : text::find(text, u">", root);
    const int close = rootEnd < 0 ? -1 : text::find(text, m.rootClose, rootEnd);
    if (text::trimmed(text).isEmpty() || close < 0)
        return Result<Converted>::failure(kNothingToConvertMessage);

    const QString &templ = newfile::menuTemplate(to);
    QString t = templ.left(text::find(templ, m.otherFolderOpen)) +
                text.mid(rootEnd + 1, close - rootEnd - 1) + m.otherRootClose.toString();
    replaceAll(t, m.prefix, m.otherPrefix.toString());
    if (toAppshell) {
        stripHexPrefix(t, u"uid=\"");
        pointIconFilesAtMenuMif(t);
        removeAttribute(t, u" id=\"");
        removeAttribute(t, u" flags=\"");
        stripHexPrefix(t, u"icon_skin_minor_id=\"");
        stripHexPrefix(t, u"icon_skin_major_id=\"");
    } else {
        addHexPrefix(t, u"uid=\"");
        addHexPrefix(t, u"icon_skin_major_id=\"");
        addHexPrefix(t, u"icon_skin_minor_id=\"");
        removeAttribute(t, u" positioned=\"");
        removeAttribute(t, u" romentry=\"");
    }
    return Converted{t, to, toAppshell ? kToAppshellMessage : kToMatrixMessage};
}

QString convertedPath(const QString &path, MenuDialect to)
{
    const QString name = newfile::menuFileName(to);
    if (path.isEmpty() || !path.contains(u'/'))
        return name;
    return QFileInfo(path).absoluteDir().filePath(name);
}

} // namespace conversion
