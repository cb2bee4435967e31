// The two menu dialects (matrix and appshell) and their tag vocabulary.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

enum class MenuDialect { Matrix, Appshell };

struct DialectTags
{
    QString folderOpen;
    QString folderClose;
    QString appTag;
    QString urlTag;
    QString extraTag;

    static const DialectTags &of(MenuDialect dialect);
};

// Item tags shown as tiles in both dialects besides appTag and urlTag.
inline constexpr QStringView kShortcutTag = u"<menu:shortcut";
inline constexpr QStringView kSuiteTag = u"<menu:suite";

// Matrix when the text holds a matrix folder or application tag, or names
// "matrixmenudata"; appshell otherwise.
MenuDialect detectDialect(QStringView text);
// The same for a menu file's bytes (UTF-8 or an 8-bit code page).
MenuDialect detectDialect(QByteArrayView bytes);

// The 8 UID digits of a start tag: the 8 characters that start 7 (matrix,
// after `uid="0x`) or 5 (appshell, after `uid="`) characters after the first
// `uid="`. Empty when the tag has no uid attribute; shorter near the end.
QString uidDigits(QStringView tag, MenuDialect dialect);
