// The text pane shows the working text with one character per line break,
// while the working text holds CR LF. This maps positions between the two.
#pragma once

#include <QString>
#include <QVector>

class PaneTextMap
{
public:
    PaneTextMap() = default;
    explicit PaneTextMap(const QString &text);

    // The text as the pane shows it: every CR LF becomes one line feed.
    static QString paneText(const QString &text);
    // What the pane's raw text (QTextDocument::toRawText) holds once it
    // shows text: every line break is a paragraph separator U+2029.
    static QString rawPaneText(const QString &text);
    // The pane's raw text back in the working form: paragraph separators
    // (and any CR, LF or CR LF) become CR LF. Every other character stays,
    // the no-break space and the line separator U+2028 included.
    static QString workingText(const QString &paneText);

    int toPane(int textPosition) const;
    int fromPane(int panePosition) const;

private:
    QVector<int> m_crlf; // positions of the CR of every CR LF, ascending
};
