// The open menu file: one working text that every view scans and every edit
// changes by replacing ranges, its dialect, its path and its modified flag.
#pragma once

#include "base/result.h"
#include "document/menudialect.h"

#include <QByteArray>
#include <QString>

class MenuDocument
{
public:
    // Larger files are refused: no real menu comes near it, and the
    // substring scans are linear in the text.
    static constexpr qint64 kMaxFileBytes = 32LL * 1024 * 1024;

    // Reads a menu file: lines joined with CR LF (one after the last line),
    // UTF-8 with a leading byte-order mark dropped, Windows-1251 when the
    // bytes are not valid UTF-8. With detect, the dialect follows the text.
    // On failure the document is left as it was.
    Status loadFile(const QString &path, bool detect = true);
    // The same conversion for bytes from elsewhere (a zip entry).
    static QString decodeMenuBytes(const QByteArray &bytes);
    // Takes a text that is already converted (for example from a zip entry).
    void loadText(const QString &text, const QString &path, bool detect = true);

    // Empty text, no path, modified flag cleared.
    void clear();

    const QString &text() const { return m_text; }
    // Replaces the characters [pos, pos + length) and sets the modified flag.
    void replace(int pos, int length, const QString &with);
    // Replaces the whole text (hand edits) and sets the modified flag.
    void setText(const QString &text);

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    MenuDialect dialect() const { return m_dialect; }
    bool isMatrix() const { return m_dialect == MenuDialect::Matrix; }
    const DialectTags &tags() const { return DialectTags::of(m_dialect); }
    void SelectDialect(bool matrix);

    // Number of "<" in the text; the scans' step limits grow with it.
    int tagCount() const;

private:
    QString m_text;
    QString m_path;
    bool m_modified = false;
    MenuDialect m_dialect = MenuDialect::Matrix;
    mutable int m_tagCount = -1;
};
