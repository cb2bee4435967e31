#include "document/panetext.h"

#include <algorithm>

PaneTextMap::PaneTextMap(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            m_crlf.append(int(i));
            ++i;
        }
    }
}

QString PaneTextMap::paneText(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

QString PaneTextMap::rawPaneText(const QString &text)
{
    // Setting the pane's text makes CR LF, a lone CR and a lone LF each one
    // paragraph break.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += QChar::ParagraphSeparator;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString PaneTextMap::workingText(const QString &paneText)
{
    QString out;
    out.reserve(paneText.size() + paneText.size() / 20);
    for (qsizetype i = 0; i < paneText.size(); ++i) {
        const QChar c = paneText[i];
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            out += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < paneText.size() && paneText[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int PaneTextMap::toPane(int textPosition) const
{
    // Every CR LF that starts before the position counts one character less.
    const auto before = std::lower_bound(m_crlf.begin(), m_crlf.end(), textPosition);
    return textPosition - int(before - m_crlf.begin());
}

int PaneTextMap::fromPane(int panePosition) const
{
    // The k-th CR LF shows at pane position crlf[k] - k.
    int lo = 0;
    int hi = int(m_crlf.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_crlf[mid] - mid < panePosition)
            lo = mid + 1;
        else
            hi = mid;
    }
    return panePosition + lo;
}
