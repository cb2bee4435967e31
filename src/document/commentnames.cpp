#include "document/commentnames.h"

#include "base/textops.h"
#include "document/appnamedatabase.h"
#include "document/tilebuilder.h"

#include <QSet>
#include <algorithm>

namespace {

const int kMaxCommentName = 64;
const int kMaxNameWords = 5;
const int kSureNameWords = 3;

// First words of comments that tell about an element instead of naming it.
bool describingWord(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("kept"),       QStringLiteral("keep"),      QStringLiteral("not"),
        QStringLiteral("no"),         QStringLiteral("hidden"),    QStringLiteral("hide"),
        QStringLiteral("for"),        QStringLiteral("now"),       QStringLiteral("used"),
        QStringLiteral("use"),        QStringLiteral("this"),      QStringLiteral("these"),
        QStringLiteral("that"),       QStringLiteral("todo"),      QStringLiteral("fixme"),
        QStringLiteral("removed"),    QStringLiteral("remove"),    QStringLiteral("disabled"),
        QStringLiteral("deprecated"), QStringLiteral("commented"), QStringLiteral("added"),
        QStringLiteral("moved"),      QStringLiteral("note"),      QStringLiteral("see"),
        QStringLiteral("should"),     QStringLiteral("only"),      QStringLiteral("temporary"),
        QStringLiteral("was"),        QStringLiteral("is"),        QStringLiteral("are"),
    };
    return words.contains(word.toCaseFolded());
}

// Words are the blank-separated parts that hold a letter or a digit, so
// "Video & TV" has two.
QStringList wordsOf(const QString &name)
{
    QStringList words;
    for (const QString &part : name.split(u' ', Qt::SkipEmptyParts)) {
        if (std::any_of(part.begin(), part.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            words.append(part);
    }
    return words;
}

bool readsAsSentence(const QString &name)
{
    if (name.contains(u';') || name.contains(u':'))
        return true;
    for (int i = text::find(name, u"."); i >= 0; i = text::find(name, u".", i + 1)) {
        if (i + 1 == name.size() || name.at(i + 1) == u' ')
            return true;
    }
    return false;
}

struct Token
{
    enum Kind { Comment, Tag, Other } kind = Other;
    int start = 0;
    int end = 0; // one past the last character
};

// Comments, tags and declarations in text order. An unterminated comment or
// tag ends the walk: what follows it is no markup a phone would read.
QList<Token> tokenize(const QString &t)
{
    QList<Token> tokens;
    int i = 0;
    while (true) {
        const int lt = text::find(t, u"<", i);
        if (lt < 0)
            break;
        if (QStringView(t).mid(lt).startsWith(u"<!--")) {
            const int close = text::find(t, u"-->", lt + 4);
            if (close < 0)
                break;
            tokens.append({Token::Comment, lt, close + 3});
            i = close + 3;
            continue;
        }
        const int gt = text::find(t, u">", lt + 1);
        if (gt < 0)
            break;
        const QChar next = lt + 1 < t.size() ? t.at(lt + 1) : QChar();
        const bool declaration = next == u'?' || next == u'!';
        tokens.append({declaration ? Token::Other : Token::Tag, lt, gt + 1});
        i = gt + 1;
    }
    return tokens;
}

bool blankBetween(const QString &t, int from, int to)
{
    return text::trimmed(text::copy(t, from, to - from)).isEmpty();
}

bool lineBreakBetween(const QString &t, int from, int to)
{
    const QString between = text::copy(t, from, to - from);
    return between.contains(u'\n') || between.contains(u'\r');
}

QString commentText(const QString &t, const Token &c)
{
    return text::copy(t, c.start + 4, c.end - c.start - 7);
}

// A tag of the given name: the name followed by white space, "/" or ">".
bool opensWith(QStringView tag, const QString &name)
{
    if (!tag.startsWith(name))
        return false;
    if (tag.size() == name.size())
        return false;
    const QChar c = tag.at(name.size());
    return c.unicode() <= 32 || c == u'/' || c == u'>';
}

bool isHexUid(QStringView digits)
{
    if (digits.size() != 8)
        return false;
    for (QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// The application key of an item's start tag, as its tile reads the UID.
QString uidKey(QStringView tag, MenuDialect dialect)
{
    if (dialect == MenuDialect::Matrix) {
        const QString value = text::attributeValue(tag, u"uid");
        if (value.size() == 10 && (value.startsWith(u"0x") || value.startsWith(u"0X")) &&
            isHexUid(QStringView(value).mid(2)))
            return value;
        return {};
    }
    const QString digits = uidDigits(tag, dialect);
    return isHexUid(digits) ? QStringLiteral("0x") + digits : QString();
}

// The entity a folder's tile is labelled with (short_name, else
// applicationgroup_name, else long_name); empty when the label is plain text,
// which the tile shows as it is.
QString folderEntity(QStringView tag)
{
    QString label;
    for (QStringView attribute : {u"short_name", u"applicationgroup_name", u"long_name"}) {
        label = text::attributeValue(tag, attribute);
        if (!label.isEmpty())
            break;
    }
    if (!label.startsWith(u'&'))
        return {};
    const int semi = text::find(label, u";");
    return semi < 0 ? label : label.left(semi + 1);
}

bool endsWithKindWord(QStringView comment, NamedElementKind kind)
{
    const QString trimmed = text::trimmed(comment);
    if (kind == NamedElementKind::Folder)
        return trimmed.endsWith(QLatin1String(" folder"), Qt::CaseInsensitive);
    if (kind == NamedElementKind::Application)
        return trimmed.endsWith(QLatin1String(" application"), Qt::CaseInsensitive);
    return false;
}

// The comment that names the element at token k: from the run of comments
// directly before it, the one that calls itself a folder or application of
// the element's kind, else the nearest one that is a name; failing that, a
// comment that follows the element on its own line.
CommentName nameForElement(const QString &t, const QList<Token> &tokens, int k,
                           NamedElementKind kind)
{
    QList<QString> run; // nearest first
    for (int j = k - 1; j >= 0; --j) {
        const Token &c = tokens.at(j);
        if (c.kind != Token::Comment || !blankBetween(t, c.end, tokens.at(j + 1).start))
            break;
        // A comment behind another tag on the same line belongs to that tag.
        if (j > 0 && tokens.at(j - 1).kind == Token::Tag &&
            blankBetween(t, tokens.at(j - 1).end, c.start) &&
            !lineBreakBetween(t, tokens.at(j - 1).end, c.start))
            break;
        const QString body = commentText(t, c);
        // Comments above a commented-out element describe that element.
        if (body.contains(u'<'))
            break;
        run.append(body);
    }
    CommentName nearest;
    for (const QString &body : run) {
        const CommentName name = judgeComment(body);
        if (name.name.isEmpty())
            continue;
        if (endsWithKindWord(body, kind))
            return name;
        if (nearest.name.isEmpty())
            nearest = name;
    }
    if (!nearest.name.isEmpty())
        return nearest;
    if (k + 1 < tokens.size()) {
        const Token &after = tokens.at(k + 1);
        if (after.kind == Token::Comment && blankBetween(t, tokens.at(k).end, after.start) &&
            !lineBreakBetween(t, tokens.at(k).end, after.start))
            return judgeComment(commentText(t, after));
    }
    return {};
}

QString keyIdentity(const NameProposal &p)
{
    return (p.forFolderList() ? QStringLiteral("f:") : QStringLiteral("a:")) + p.key.toLower();
}

// Known as renaming checks a UID: anywhere in the list's text.
bool knownTo(const NameProposal &p, const QStringList &uidLines, const QStringList &folderLines)
{
    if (p.forFolderList())
        return text::hasCi(folderLines.join(QStringLiteral("\r\n")), p.key);
    return text::has(uidLines.join(QStringLiteral("\r\n")).toLower(), p.key.toLower());
}

bool fitsOneLine(const QString &name)
{
    if (text::trimmed(name).isEmpty() || name.size() > kMaxCommentName)
        return false;
    for (QChar refused : {u'<', u'\n', u'\r', u'"'}) {
        if (name.contains(refused))
            return false;
    }
    return true;
}

} // namespace

QString NameProposal::listLine() const
{
    if (forFolderList())
        return entity + QStringLiteral(" \"") + name + u'"';
    return key + u':' + name;
}

CommentName judgeComment(QStringView commentText)
{
    QString name = text::trimmed(commentText);
    if (!fitsOneLine(name))
        return {};
    for (QLatin1String suffix : {QLatin1String(" application"), QLatin1String(" folder")}) {
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            name.chop(suffix.size());
            break;
        }
    }
    name = text::trimmed(name);
    const QStringList words = wordsOf(name);
    if (words.isEmpty() || words.size() > kMaxNameWords || readsAsSentence(name) ||
        describingWord(words.first()))
        return {};
    const bool unsure = words.size() > kSureNameWords || name.at(0).isLower() ||
                        name.contains(u'?') || name.contains(u'(') || name.contains(u',');
    return {name, !unsure};
}

QString nameFromComment(QStringView commentText)
{
    return judgeComment(commentText).name;
}

QList<NameProposal> proposeNamesFromComments(const QString &text, MenuDialect dialect)
{
    const DialectTags &tags = DialectTags::of(dialect);
    const QList<Token> tokens = tokenize(text);
    QList<NameProposal> proposals;
    QSet<QString> seen;
    for (int k = 0; k < tokens.size(); ++k) {
        const Token &token = tokens.at(k);
        if (token.kind != Token::Tag)
            continue;
        const QStringView tag = QStringView(text).mid(token.start, token.end - token.start);
        NameProposal p;
        p.position = token.start;
        if (opensWith(tag, tags.folderOpen)) {
            p.kind = NamedElementKind::Folder;
            p.entity = folderEntity(tag);
            p.key = folderKeyOfLabel(p.entity);
        } else if (opensWith(tag, tags.appTag) || opensWith(tag, tags.urlTag)) {
            p.kind =
                opensWith(tag, tags.appTag) ? NamedElementKind::Application : NamedElementKind::Url;
            p.key = uidKey(tag, dialect);
        } else {
            continue;
        }
        if (p.key.isEmpty() || seen.contains(keyIdentity(p)))
            continue;
        const CommentName named = nameForElement(text, tokens, k, p.kind);
        if (named.name.isEmpty())
            continue;
        p.name = named.name;
        p.sure = named.sure;
        seen.insert(keyIdentity(p));
        proposals.append(p);
    }
    return proposals;
}

QList<NameProposal> newNameProposals(const QList<NameProposal> &proposals,
                                     const AppNameDatabase &names, bool matrix)
{
    const QStringList folders = names.folderListLines(matrix);
    QList<NameProposal> fresh;
    for (const NameProposal &p : proposals) {
        if (!knownTo(p, names.uidLines(), folders))
            fresh.append(p);
    }
    return fresh;
}

Result<QList<NameProposal>> learnNames(AppNameDatabase &names, const QList<NameProposal> &chosen,
                                       bool matrix)
{
    const QStringList oldUids = names.uidLines();
    const QStringList oldFolders = names.folderListLines(matrix);
    QStringList uids = oldUids;
    QStringList folders = oldFolders;
    QList<NameProposal> learned;
    for (const NameProposal &p : chosen) {
        // Each key once, also when the chosen list names it twice.
        if (p.key.isEmpty() || !fitsOneLine(p.name) || knownTo(p, uids, folders))
            continue;
        (p.forFolderList() ? folders : uids).append(p.listLine());
        learned.append(p);
    }
    if (uids.size() != oldUids.size()) {
        // Merged into the file as it is now: lines another writer added stay.
        if (Status saved = names.addUidLines(uids.mid(oldUids.size())); !saved)
            return Result<QList<NameProposal>>::failure(saved);
    }
    if (folders.size() != oldFolders.size()) {
        names.setFolderListLines(matrix, folders);
        if (Status saved = names.saveFolderList(matrix); !saved) {
            names.setFolderListLines(matrix, oldFolders);
            return Result<QList<NameProposal>>::failure(saved);
        }
    }
    return learned;
}
