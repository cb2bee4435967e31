#include "wholedocument/conversion.h"

#include "base/textops.h"
#include "wholedocument/newfile.h"

#include <QDir>
#include <QFileInfo>

namespace conversion {

namespace {

const QString kMenuMif = QStringLiteral("Menu.mif");

bool hasHexPrefix(QStringView text, qsizetype at)
{
    return at + 2 <= text.size() && text[at] == u'0' &&
           (text[at + 1] == u'x' || text[at + 1] == u'X');
}

// The other dialect's text, written once from start to end. At each place
// the source text matches one of the rules' openings the rule writes its
// output and the pass goes on after what it read, so nothing written is
// searched again and nothing is shifted: the time is linear in the text,
// where replacing hit by hit in place moved the rest of a 20 MB text once
// per hit.
class OnePass
{
public:
    OnePass(QStringView source, bool toAppshell, Drops &drops)
        : m_s(source)
        , m_toAppshell(toAppshell)
        , m_drops(drops)
    {
        m_out.reserve(source.size() + source.size() / 8);
    }

    QString run()
    {
        const qsizetype n = m_s.size();
        for (qsizetype i = 0; i < n;) {
            // A rule writes the source up to where it matched, then its own
            // output; the source after what it read is written later.
            const qsizetype next = ruleAt(i);
            if (next < 0) {
                ++i;
                continue;
            }
            i = next;
            m_flushFrom = next;
        }
        m_out += m_s.sliced(m_flushFrom);
        return std::move(m_out);
    }

private:
    bool at(qsizetype i, QLatin1StringView opening) const
    {
        return m_s.sliced(i).startsWith(opening);
    }
    void flush(qsizetype upTo) { m_out += m_s.sliced(m_flushFrom, upTo - m_flushFrom); }

    // The end of the quoted value that starts at valueStart, or -1.
    qsizetype closingQuote(qsizetype valueStart) const { return m_s.indexOf(u'"', valueStart); }

    // Applies the rule that matches at i; the source position after what it
    // read, or -1 when no rule matches there.
    qsizetype ruleAt(qsizetype i)
    {
        const QChar c = m_s[i];
        if (m_toAppshell) {
            switch (c.unicode()) {
            case 'm':
                return prefix(i, QLatin1StringView("menu:"), QLatin1StringView("appshell:"));
            case 'u':
                return hexPrefix(i, QLatin1StringView("uid=\""), false, nullptr);
            case 'i':
                if (at(i, QLatin1StringView("icon_file=\"")))
                    return iconFile(i);
                for (const char *skin : {"icon_skin_minor_id=\"", "icon_skin_major_id=\""}) {
                    const qsizetype r =
                        hexPrefix(i, QLatin1StringView(skin), false, &m_drops.skinIds);
                    if (r >= 0)
                        return r;
                }
                return -1;
            case ' ': {
                const qsizetype r = dropAttribute(i, QLatin1StringView(" id=\""), &m_drops.ids);
                return r >= 0 ? r : flags(i);
            }
            default:
                return -1;
            }
        }
        switch (c.unicode()) {
        case 'a':
            return prefix(i, QLatin1StringView("appshell:"), QLatin1StringView("menu:"));
        case 'u':
            return hexPrefix(i, QLatin1StringView("uid=\""), true, nullptr);
        case 'i':
            for (const char *skin : {"icon_skin_major_id=\"", "icon_skin_minor_id=\""}) {
                const qsizetype r = hexPrefix(i, QLatin1StringView(skin), true, nullptr);
                if (r >= 0)
                    return r;
            }
            return -1;
        case ' ': {
            const qsizetype r =
                dropAttribute(i, QLatin1StringView(" positioned=\""), &m_drops.positioned);
            return r >= 0
                       ? r
                       : dropAttribute(i, QLatin1StringView(" romentry=\""), &m_drops.romEntries);
        }
        default:
            return -1;
        }
    }

    qsizetype prefix(qsizetype i, QLatin1StringView from, QLatin1StringView to)
    {
        if (!at(i, from))
            return -1;
        flush(i);
        m_out += to;
        return i + from.size();
    }

    // After the opening name=" the value's "0x" goes (or is added).
    qsizetype hexPrefix(qsizetype i, QLatin1StringView opening, bool add, int *count)
    {
        if (!at(i, opening))
            return -1;
        const qsizetype value = i + opening.size();
        flush(value);
        const bool has = hasHexPrefix(m_s, value);
        if (add) {
            if (!has)
                m_out += QLatin1StringView("0x");
            return value;
        }
        if (has && count)
            ++*count;
        return has ? value + 2 : value;
    }

    // An icon file named without a folder becomes the appshell pack's own name.
    qsizetype iconFile(qsizetype i)
    {
        const qsizetype value = i + qsizetype(qstrlen("icon_file=\""));
        const qsizetype close = closingQuote(value);
        if (close < 0)
            return -1;
        if (m_s.sliced(value, close - value).contains(u'\\'))
            return -1;
        flush(value);
        m_out += kMenuMif;
        if (m_s.sliced(value, close - value) != kMenuMif)
            ++m_drops.iconFiles;
        return close;
    }

    // The attribute from its name through its closing quote goes; the blank
    // before it stays.
    qsizetype dropAttribute(qsizetype i, QLatin1StringView opening, int *count)
    {
        if (!at(i, opening))
            return -1;
        const qsizetype close = closingQuote(i + opening.size());
        if (close < 0)
            return -1;
        flush(i + 1);
        if (count)
            ++*count;
        return close + 1;
    }

    qsizetype flags(qsizetype i)
    {
        static const QLatin1StringView opening(" flags=\"");
        if (!at(i, opening))
            return -1;
        const qsizetype value = i + opening.size();
        const qsizetype close = closingQuote(value);
        if (close < 0)
            return -1;
        for (const QStringView word :
             m_s.sliced(value, close - value).split(u' ', Qt::SkipEmptyParts)) {
            auto it = std::find_if(m_drops.flagWords.begin(), m_drops.flagWords.end(),
                                   [&](const auto &p) { return p.first == word; });
            if (it == m_drops.flagWords.end())
                m_drops.flagWords.append({word.toString(), 1});
            else
                ++it->second;
        }
        ++m_drops.flagAttributes;
        flush(i + 1);
        return close + 1;
    }

    QStringView m_s;
    bool m_toAppshell;
    Drops &m_drops;
    QString m_out;
    qsizetype m_flushFrom = 0; // the source before it is in m_out
};

int commentsIn(QStringView text)
{
    int n = 0;
    for (qsizetype at = text.indexOf(QLatin1StringView("<!--")); at >= 0;
         at = text.indexOf(QLatin1StringView("<!--"), at + 4))
        ++n;
    return n;
}

struct Markers
{
    QStringView rootOpen, rootClose, otherRootClose, otherFolderOpen;
};

} // namespace

int Drops::flagCount(const QString &word) const
{
    for (const auto &[w, n] : flagWords) {
        if (w == word)
            return n;
    }
    return 0;
}

bool Drops::any() const
{
    return flagAttributes > 0 || ids > 0 || iconFiles > 0 || skinIds > 0 || positioned > 0 ||
           romEntries > 0 || outsideComments > 0 || hiddenEntries >= 0 || languages > 0;
}

QList<Message> Drops::lines() const
{
    QList<Message> out;
    for (const auto &[word, n] : flagWords)
        out << Message(msg::ConvertLosesFlags, word, n);
    const std::pair<int, msg::Key> counted[] = {
        {ids, msg::ConvertLosesIds},
        {iconFiles, msg::ConvertLosesIconFiles},
        {skinIds, msg::ConvertLosesSkinIds},
        {positioned, msg::ConvertLosesPositioned},
        {romEntries, msg::ConvertLosesRomEntries},
        {outsideComments, msg::ConvertLosesOutsideComments},
    };
    for (const auto &[n, key] : counted) {
        if (n > 0)
            out << Message(key, n);
    }
    if (hiddenEntries >= 0)
        out << Message(msg::ConvertLosesHiddenList, hiddenEntries);
    if (languages > 0)
        out << Message(msg::ConvertLosesLanguages, languages);
    return out;
}

QList<Message> question(const Drops &drops)
{
    QList<Message> lines{Message(msg::ConvertQuestion)};
    if (drops.any())
        lines << Message(msg::ConvertLosesHeading) << drops.lines();
    return lines;
}

Message keepHiddenQuestion(int entries)
{
    return Message(msg::ConvertKeepHidden, entries);
}

Result<Converted> convert(const QString &text, MenuDialect from)
{
    const bool toAppshell = from == MenuDialect::Matrix;
    const Markers m =
        toAppshell
            ? Markers{u"<menu:data", u"</menu:data>", u"</appshell:data>", u"<appshell:folder"}
            : Markers{u"<appshell:data", u"</appshell:data>", u"</menu:data>", u"<menu:folder"};
    const MenuDialect to = toAppshell ? MenuDialect::Appshell : MenuDialect::Matrix;
    const int root = text::find(text, m.rootOpen);
    const int rootEnd = root < 0 ? -1 : text::find(text, u">", root);
    const int close = rootEnd < 0 ? -1 : text::find(text, m.rootClose, rootEnd);
    if (text::trimmed(text).isEmpty() || close < 0)
        return Result<Converted>::failure(Message(msg::ConvertNothing));

    Converted c;
    c.dialect = to;
    c.message = Message(toAppshell ? msg::ConvertToAppshell : msg::ConvertToMatrix);
    const QStringView whole(text);
    // The root's own id goes with its start tag (the template's has none).
    if (toAppshell && text::has(whole.sliced(root, rootEnd - root), u" id=\""))
        ++c.drops.ids;
    c.drops.outsideComments =
        commentsIn(whole.first(root)) + commentsIn(whole.sliced(close + m.rootClose.size()));

    const QString &templ = newfile::menuTemplate(to);
    const QString body =
        OnePass(whole.sliced(rootEnd + 1, close - rootEnd - 1), toAppshell, c.drops).run();
    const QStringView head = QStringView(templ).first(text::find(templ, m.otherFolderOpen));
    c.text.reserve(head.size() + body.size() + m.otherRootClose.size());
    c.text += head;
    c.text += body;
    c.text += m.otherRootClose;
    return c;
}

QString convertedPath(const QString &path, MenuDialect to)
{
    const QString name = newfile::menuFileName(to);
    if (path.isEmpty() || !path.contains(u'/'))
        return name;
    return QFileInfo(path).absoluteDir().filePath(name);
}

} // namespace conversion
