/*
 * Supplies each menu dialect's tag texts, tells the dialect of a text or of its undecoded bytes,
 * and cuts the uid out of a start tag. It all works by substring search, so no well-formed markup
 * is needed.
 */
#include "document/menudialect.h"

#include "base/textops.h"

const DialectTags &DialectTags::of(MenuDialect dialect)
{
    // Both tables are built on the first call and live until exit, so the returned reference stays
    // valid.
    static const DialectTags matrix{QStringLiteral("<menu:folder"),
                                    QStringLiteral("</menu:folder>"),
                                    QStringLiteral("<menu:application"),
                                    QStringLiteral("<menu:url"), QStringLiteral("<menu:id_seed")};
    static const DialectTags appshell{
        QStringLiteral("<appshell:folder"), QStringLiteral("</appshell:folder>"),
        QStringLiteral("<appshell:application"), QStringLiteral("<appshell:url"),
        QStringLiteral("<appshell:mmc")};
    return dialect == MenuDialect::Matrix ? matrix : appshell;
}

MenuDialect detectDialect(QStringView text)
{
    if (text::has(text, u"<menu:folder") || text::has(text, u"<menu:application"))
        return MenuDialect::Matrix;
    if (text::has(text, u"matrixmenudata"))
        return MenuDialect::Matrix;
    return MenuDialect::Appshell;
}

MenuDialect detectDialect(QByteArrayView bytes)
{
    if (bytes.contains("<menu:folder") || bytes.contains("<menu:application"))
        return MenuDialect::Matrix;
    if (bytes.contains("matrixmenudata"))
        return MenuDialect::Matrix;
    return MenuDialect::Appshell;
}

QString uidDigits(QStringView tag, MenuDialect dialect)
{
    const int at = text::find(tag, u"uid=\"");
    if (at < 0)
        return {};
    // In uid="0x101f4cce" the digits start 7 characters after the match, in uid="101f4cce" 5.
    return text::copy(tag, at + (dialect == MenuDialect::Matrix ? 7 : 5), 8);
}
