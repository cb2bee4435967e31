#include "wholedocument/newfile.h"

#include "base/textops.h"
#include "document/hiddenuidlist.h"
#include "platform/pathresolver.h"

#include <QFileInfo>

namespace newfile {

namespace {

QString joinLines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

const QString &menuTemplate(MenuDialect dialect)
{
    static const QString matrix =
        joinLines({QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                   QStringLiteral("<!DOCTYPE xcfwml SYSTEM \"matrixmenudata.dtd\">"),
                   QStringLiteral("<!--This file created by Quillon-->"),
                   QStringLiteral("<menu:data id=\"0\" xmlns:menu=\"") + kMenuNamespace +
                       QStringLiteral("\" version=\"5.0\">"),
                   QStringLiteral("<menu:folder id=\"1\" title_name=\"&qtn_fldr_root_level;\" "
                                  "long_name=\"&qtn_fldr_root_level;\" "
                                  "short_name=\"&qtn_fldr_root_level;\">"),
                   QStringLiteral("</menu:folder></menu:data>")}) +
        QStringLiteral("\r\n");
    static const QString appshell =
        joinLines({QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                   QStringLiteral("<!DOCTYPE xcfwml SYSTEM \"appshelldata.dtd\">"),
                   QStringLiteral("<!--This file created by Quillon-->"),
                   QStringLiteral("<appshell:data xmlns:appshell=\"") + kMenuNamespace +
                       QStringLiteral("\" version=\"3.1\">"),
                   QStringLiteral("<appshell:folder short_name=\"&qtn_fldr_root_level;\">"),
                   QStringLiteral("</appshell:folder></appshell:data>")});
    return dialect == MenuDialect::Matrix ? matrix : appshell;
}

QString menuFileName(MenuDialect dialect)
{
    return dialect == MenuDialect::Matrix ? QStringLiteral("matrixmenudata.xml")
                                          : QStringLiteral("appshelldata.xml");
}

QStringList knownLanguageItems()
{
    QStringList items;
    for (int number : DtdCatalog::namedLanguageNumbers())
        items << DtdCatalog::languageDisplayName(QString::number(number));
    return items;
}

std::optional<QString> languageCodeOfItem(const QString &item)
{
    if (!item.startsWith(u'('))
        return std::nullopt;
    const int close = text::find(item, u")");
    const QString code = item.mid(1, close - 1);
    if (close < 0 || !DtdCatalog::isLanguageCode(code))
        return std::nullopt;
    return code;
}

Result<QString> checkTypedNumber(const QString &answer)
{
    return DtdCatalog::typedLanguageNumber(answer, Message(msg::DtdLettersInNumber));
}

Composed compose(const Request &request, const QString &scratchFolder, const QDateTime &when,
                 const QLocale &locale)
{
    Composed out;
    out.dialect = request.dialect;
    out.text = menuTemplate(request.dialect);
    out.fileName = menuFileName(request.dialect);
    out.writeHiddenList = request.writeHiddenList;

    DtdCatalog catalog;
    for (const LanguageChoice &choice : request.languages) {
        if (catalog.indexOf(choice.code) >= 0) {
            out.messages << Message(msg::NewFileDuplicateLanguage, choice.code);
            continue;
        }
        if (!DtdCatalog::isLanguageCode(choice.code)) {
            out.messages << Message(msg::DtdNumberLength);
            continue;
        }
        if (!choice.file.isEmpty()) {
            if (!catalog.addLanguageFromFile(choice.code, choice.file))
                out.messages << Message(msg::NewFileDtdLoadFailed, choice.file);
            continue;
        }
        DtdLanguage language;
        language.number = choice.code;
        language.setLines(
            DtdCatalog::newLanguageHeader(DtdCatalog::HeaderStyle::Wizard, when, locale));
        language.path = platform::joinPath(platform::joinPath(scratchFolder, choice.code),
                                           DtdCatalog::kScratchName);
        // Only in memory until the first save writes it.
        language.modified = true;
        QList<DtdLanguage> all = catalog.languages();
        all.append(language);
        catalog.replaceLanguages(all);
    }
    out.languages = catalog.languages();

    const auto kind = request.dialect == MenuDialect::Matrix ? HiddenUidList::Kind::Matrix
                                                             : HiddenUidList::Kind::Appshell;
    out.hiddenText = HiddenUidList::templateText(kind);
    if (!request.hiddenFile.isEmpty()) {
        HiddenUidList hidden;
        if (QFileInfo(request.hiddenFile).isFile() && hidden.loadFile(request.hiddenFile)) {
            out.hiddenText = hidden.text();
            out.hiddenPath = request.hiddenFile;
        } else {
            out.messages << Message(msg::NewFileHiddenMissing);
        }
    }
    return out;
}

} // namespace newfile
