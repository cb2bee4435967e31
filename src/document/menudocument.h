// The open menu file: one working text that every view scans and every edit
// changes by replacing ranges, its dialect, its path and its modified flag.
// A file whose bytes already are the text's saved form (UTF-8 without mark,
// CR LF lines) is held as those bytes until something reads the text, and
// until then a save writes them back as they are: a command that only opens
// and saves never decodes or encodes the menu.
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
    // Refuses bytes that are no menu text at all (neither UTF-8 nor
    // Windows-1251); path names the file in the message.
    static Status checkText(const QByteArray &bytes, const QString &path);
    // The same conversion for bytes from elsewhere (a zip entry).
    static QString decodeMenuBytes(const QByteArray &bytes);
    // Takes a file's bytes (for example a zip entry), as loadFile does.
    void loadBytes(const QByteArray &bytes, const QString &path, bool detect = true);
    // Takes a text that is already converted (for example from a zip entry).
    void loadText(const QString &text, const QString &path, bool detect = true);

    // Empty text, no path, modified flag cleared.
    void clear();

    // Decoded on first use when the document was loaded from bytes.
    const QString &text() const;
    // The text as UTF-8 with CR LF lines, when those are the loaded bytes and
    // the text has not been read yet; empty otherwise.
    const QByteArray &loadedUtf8() const { return m_utf8; }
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
    void setMatrixDialect(bool matrix); // SelectDialect

    // Number of "<" in the text; the scans' step limits grow with it.
    int tagCount() const;

private:
    // The text from m_utf8, made when first asked for.
    mutable QString m_text;
    mutable bool m_textPending = false;
    mutable QByteArray m_utf8;
    QString m_path;
    bool m_modified = false;
    MenuDialect m_dialect = MenuDialect::Matrix;
    mutable int m_tagCount = -1;
};
