/*
 * Keeps each language's DTD file as a list of lines and answers every lookup or edit by scanning
 * those lines again, so there is no separate index to keep in step. Reading goes through
 * readLanguage, which holds back the raw bytes when they already have the written form and
 * otherwise stores decoded lines. Saving hands out the held bytes if there are any, else encodes
 * the lines, so an edit must be followed by markEdited or the old bytes would be written.
 * Languages are addressed by their position in one list, and m_currentLanguage is such a position,
 * which the methods that shrink or replace the list correct afterwards.
 */
#include "localisation/dtdcatalog.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "base/textops.h"
#include "platform/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

const QString kEntityKeyword = QStringLiteral("<!ENTITY");
const QString kPlaceholderText = QStringLiteral("qtn_");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Narrower than QChar::isDigit, which also accepts the digits of other scripts; codes that pass
// here end up in folder names and in toInt.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the identifier of a declaration line "<!ENTITY id ..." stands.
// Leading blanks before the keyword are allowed; anything else is not a
// declaration (comments, other declarations, text).
struct Declaration
{
    // A half-open range of offsets into the parsed line: for <!ENTITY qtn_a "X"> it is 9 to 14.
    // The offsets mean nothing once that line has been changed.
    qsizetype idStart = 0;
    qsizetype idEnd = 0;
};

std::optional<Declaration> declarationOf(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (!line.mid(i).startsWith(kEntityKeyword))
        return std::nullopt;
    i += kEntityKeyword.size();
    // The keyword must be followed by a blank, so a longer word that merely starts with it is not
    // taken for a declaration.
    if (i >= line.size() || !isBlank(line[i]))
        return std::nullopt;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    Declaration d;
    d.idStart = i;
    // A quote or ">" also ends the identifier, so a line with no blank before its text still
    // yields the bare name.
    while (i < line.size() && !isBlank(line[i]) && line[i] != u'"' && line[i] != u'>')
        ++i;
    d.idEnd = i;
    // Nothing stood between the keyword and a quote, a ">" or the end of the line.
    if (d.idEnd == d.idStart)
        return std::nullopt;
    return d;
}

// The result is a view into the line, so it must not be used after the line is changed or gone.
QStringView identifierOf(QStringView line, const Declaration &d)
{
    return line.mid(d.idStart, d.idEnd - d.idStart);
}

// The text of a one-line declaration: blanks after the identifier, a double
// quote, the text, the next double quote. A SYSTEM or PUBLIC entity, or a
// text running over several lines, has none.
std::optional<QString> declaredText(QStringView line, const Declaration &d)
{
    qsizetype i = d.idEnd;
    if (i >= line.size() || !isBlank(line[i]))
        return std::nullopt;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != u'"')
        return std::nullopt;
    // i stands on the opening quote here. In <!ENTITY qtn_a "X"> it is 15 and close is 17, so one
    // character from 16 is taken. A pair of quotes with nothing between them gives an empty text,
    // which is not the same as no text.
    const qsizetype close = line.indexOf(u'"', i + 1);
    if (close < 0)
        return std::nullopt;
    return line.mid(i + 1, close - i - 1).toString();
}

// Puts both parts in as they are, without escaping. Callers check them first, because a quote or
// line break in the text would give a line that declaredText reads back differently.
QString entityLine(const QString &identifier, const QString &text)
{
    return QStringLiteral("<!ENTITY ") + identifier + QStringLiteral(" \"") + text +
           QStringLiteral("\">");
}

Result<QByteArray> readCapped(const QString &path)
{
    cappedfile::CappedRead read = cappedfile::readFile(path, DtdCatalog::kMaxFileBytes);
    // Only the size limit gets a message of this catalogue, naming the file; other read problems
    // pass on the reader's own message.
    if (read.problem == cappedfile::Problem::TooLarge)
        return Result<QByteArray>::failure(Message(msg::DtdFileTooLarge, path));
    if (!read)
        return Result<QByteArray>::failure(read.message);
    return std::move(read.bytes);
}

// XML 1.0 (fifth edition) name characters; the colon is left out because
// entity names must not hold one under XML namespaces.
bool isNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-" and "." may follow but not lead, which is why the first character is tested with
// isNameStartChar alone.
bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The long time format without its time-zone part ("HH:mm:ss t" is
// "HH:mm:ss"): a header line that names a zone only adds noise.
QString longTimeWithoutZone(const QLocale &locale, const QTime &time)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // Text between single quotes in a time format is literal, so a "t" in there is kept. A
        // doubled quote flips the flag twice and leaves it as it was.
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    // Dropping the zone letters leaves their separating blank behind; simplified() removes it.
    return locale.toString(time, out.simplified());
}

// The first run of ASCII digits; 0 when none. Runs too long for a sane
// entity number are passed over (-1).
int firstDigitRun(QStringView s)
{
    // Finds the run, strips its leading zeros and converts the rest: "qtn_007_12" gives "007",
    // then "7", then 7. The later 12 is not looked at.
    qsizetype i = 0;
    while (i < s.size() && !isAsciiDigit(s[i]))
        ++i;
    if (i == s.size())
        return 0;
    qsizetype j = i;
    while (j < s.size() && isAsciiDigit(s[j]))
        ++j;
    QStringView run = s.mid(i, j - i);
    // The last digit is never stripped, so "000" becomes "0" and not an empty run.
    while (run.size() > 1 && run.front() == u'0')
        run = run.mid(1);
    // Nine digits are at most 999999999, which fits an int, and so does that number plus one in
    // nextEntityNumber. Leading zeros are already gone and do not count towards the nine.
    if (run.size() > 9)
        return -1;
    return run.toInt();
}

} // namespace

QString DtdCatalog::dtdFileName(MenuDialect dialect)
{
    return dialect == MenuDialect::Matrix ? QStringLiteral("matrixmenudata.dtd")
                                          : QStringLiteral("appshelldata.dtd");
}

namespace {
const QHash<int, QString> &languageNames()
{
    static const QHash<int, QString> names = {
        {1, QStringLiteral("English")},    {2, QStringLiteral("French")},
        {3, QStringLiteral("Deutsch")},    {16, QStringLiteral("Русский")},
        {17, QStringLiteral("Hungarian")}, {42, QStringLiteral("Bulgarian")},
        {49, QStringLiteral("Estonian")},  {63, QStringLiteral("Kazakh")},
        {67, QStringLiteral("Latvian")},   {68, QStringLiteral("Lithuanian")},
        {78, QStringLiteral("Romanian")},  {93, QStringLiteral("Український")},
    };
    return names;
}
} // namespace

QList<int> DtdCatalog::namedLanguageNumbers()
{
    QList<int> numbers = languageNames().keys();
    // QHash returns its keys in no fixed order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString DtdCatalog::languageDisplayName(const QString &number)
{
    const QHash<int, QString> &names = languageNames();
    // Goes through the numeric value, so the padding is made anew: "3" and "03" both show as
    // "(03)Deutsch". A number missing from the table gets an empty name after the brackets.
    const int value = number.toInt();
    const QString shown =
        value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
    return QStringLiteral("(") + shown + QStringLiteral(")") + names.value(value);
}

bool DtdCatalog::isLanguageCode(const QString &code)
{
    if (code.size() < 2 || code.size() > 3)
        return false;
    return std::all_of(code.begin(), code.end(), isAsciiDigit);
}

QString DtdCatalog::dtdSearchFolder(const QString &menuPath)
{
    const QString base = QFileInfo(menuPath).absolutePath();
    // The first of these folders that exists is taken, even if it holds no languages; only its
    // presence is tested.
    for (const QStringView sub : {QStringView(u"My_Menu_files/dtd"), QStringView(u"dtd")}) {
        const QString found = platform::resolvePath(base, sub, platform::EntryType::Folder);
        if (!found.isEmpty())
            return found;
    }
    return base;
}

QList<DtdSource> DtdCatalog::findDtdFiles(const QString &menuPath, MenuDialect dialect)
{
    QList<DtdSource> found;
    const QString folder = dtdSearchFolder(menuPath);
    const QString fileName = dtdFileName(dialect);
    // Folder names are digits only, so the sorted listing is numeric-text
    // order and the same on every file system.
    for (const QString &name : platform::sortedEntryNames(folder, platform::EntryType::Folder)) {
        if (!isLanguageCode(name))
            continue;
        const QString file = platform::resolveName(platform::joinPath(folder, name), fileName,
                                                   platform::EntryType::File);
        // A numbered folder without the file of this dialect is passed over, so the languages of
        // the other dialect are not picked up.
        if (!file.isEmpty())
            found.append({name, file});
    }
    return found;
}

QStringList DtdCatalog::newLanguageHeader(HeaderStyle style, const QDateTime &when,
                                          const QLocale &locale)
{
    // Only the names and the time format follow the locale. The order of the parts is fixed, and
    // the year is padded to four digits.
    const QDate date = when.date();
    const QString stamp = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + u' ' +
                          locale.monthName(date.month(), QLocale::ShortFormat) + u' ' +
                          longTimeWithoutZone(locale, when.time()) + u' ' +
                          QString::number(date.year()).rightJustified(4, u'0') + u' ';
    // This style closes the comment on the stamp line and so has three lines; the other one closes
    // it on a line of its own.
    if (style == HeaderStyle::Wizard)
        return {QStringLiteral("<!--"), QStringLiteral("DTD file created  with Quillon"),
                stamp + QStringLiteral(" -->")};
    return {QStringLiteral("<!--"), QStringLiteral("DTD file generated by Quillon"), stamp,
            QStringLiteral("-->")};
}

QByteArray DtdCatalog::fileBytes(const QStringList &lines)
{
    // The last line gets its CR LF too, and an empty list gives no bytes. DtdLanguage relies on
    // this form matching the bytes it holds back, so a change here must go together with the
    // isCrLfUtf8 test in readLanguage.
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

// Splits on the first call and keeps the result, so even a const call may write the mutable
// members. readBytes must stay untouched until that call has been made.
const QStringList &DtdLanguage::lines() const
{
    if (m_linesPending) {
        m_lines = textcodec::splitLines(QString::fromUtf8(readBytes));
        m_linesPending = false;
    }
    return m_lines;
}

QStringList &DtdLanguage::editableLines()
{
    // Forces the pending split first. Otherwise the caller would change an empty list, and the
    // next call of lines() would overwrite the change.
    lines();
    return m_lines;
}

void DtdLanguage::setLines(const QStringList &lines)
{
    m_lines = lines;
    // Without this the next call of lines() would replace the new lines with those of readBytes.
    // Neither readBytes nor modified is touched here.
    m_linesPending = false;
}

bool DtdLanguage::hasSameLines(const DtdLanguage &other) const
{
    // Empty readBytes means that no bytes are held, not that the file is empty, so two empty ones
    // prove nothing and the lines must be compared.
    if (!readBytes.isEmpty() && readBytes == other.readBytes)
        return true;
    return lines() == other.lines();
}

QByteArray DtdLanguage::fileBytes() const
{
    return readBytes.isEmpty() ? DtdCatalog::fileBytes(lines()) : readBytes;
}

Status DtdCatalog::checkEntityIdentifier(const QString &identifier)
{
    // Judged by code point, so a character stored as a surrogate pair is tested once as a whole.
    // Blanks are not trimmed: an identifier with one at either end is refused.
    const QList<uint> codes = identifier.toUcs4();
    bool ok = !codes.isEmpty() && isNameStartChar(codes.front());
    for (qsizetype i = 1; ok && i < codes.size(); ++i)
        ok = isNameChar(codes[i]);
    // A lone surrogate decodes to U+FFFD, which passes the ranges above.
    if (ok && identifier.contains(QChar(QChar::ReplacementCharacter)))
        ok = false;
    if (!ok)
        return Status::failure(Message(msg::DtdBadIdentifier, identifier));
    return Status::success();
}

// A quote would end the text early when the line is read back, and a line break would spread the
// declaration over two lines, which declaredText does not read.
Status DtdCatalog::checkEntityText(const QString &text)
{
    if (text.contains(u'"'))
        return Status::failure(Message(msg::DtdQuoteInText));
    if (text.contains(u'\r') || text.contains(u'\n'))
        return Status::failure(Message(msg::DtdLineBreakInText));
    return Status::success();
}

// Does not check number; callers must have made sure that it is a language code not yet present.
// The language is appended only after a successful read, so a failure leaves the catalogue as it
// was.
Status DtdCatalog::readLanguage(const QString &number, const QString &path)
{
    auto bytes = readCapped(path);
    if (!bytes)
        return bytes.status();
    DtdLanguage language;
    language.number = number;
    language.path = path;
    // Bytes already in the written form are kept for saving and split later, on demand. Other
    // files are decoded at once and hold no bytes, so a later save writes them as UTF-8 with CR
    // LF.
    if (textcodec::isCrLfUtf8(bytes.value())) {
        language.readBytes = bytes.take();
        language.setLinesFromReadBytes();
    } else {
        language.setLines(textcodec::splitLines(textcodec::decodeUtf8OrCp1251(bytes.value())));
    }
    m_languages.append(std::move(language));
    return Status::success();
}

Status DtdCatalog::loadLanguages(const QString &menuPath, MenuDialect dialect)
{
    return loadLanguages(findDtdFiles(menuPath, dialect));
}

Status DtdCatalog::loadLanguages(const QList<DtdSource> &files)
{
    // The old languages go before anything is read, so a failed load does not bring them back.
    m_languages.clear();
    Status status;
    for (const DtdSource &source : files) {
        // A repeated code is compared with the languages read so far, so the first source of a
        // code wins.
        if (!isLanguageCode(source.code) || indexOf(source.code) >= 0)
            continue;
        status = readLanguage(source.code, source.path);
        // Leaves the loop but not the method, so that the current index is still corrected below.
        if (!status)
            break;
    }
    // The position is kept while it still exists, though another language may now stand there. A
    // current index of -1 also stays.
    if (m_currentLanguage >= size())
        m_currentLanguage = 0;
    return status;
}

void DtdCatalog::clear()
{
    m_languages.clear();
    m_currentLanguage = 0;
}

// Numbers are compared as text, so "16" and "016" are different languages.
int DtdCatalog::indexOf(const QString &number) const
{
    for (int i = 0; i < size(); ++i) {
        if (m_languages[i].number == number)
            return i;
    }
    return -1;
}

void DtdCatalog::setCurrentLanguage(int index)
{
    // An index out of range clears the selection; it does not keep the previous one.
    m_currentLanguage = validIndex(index) ? index : -1;
}

int DtdCatalog::defaultLanguageIndex() const
{
    if (isEmpty())
        return -1;
    // With languages 01, 16 and 93, a defLngId of "16" gives 1, while "42" matches none and gives
    // 0.
    const int match = indexOf(m_options.defLngId);
    return match >= 0 ? match : 0;
}

int DtdCatalog::selectDefaultLanguage()
{
    if (isEmpty())
        return 0;
    const int match = indexOf(m_options.defLngId);
    if (match >= 0) {
        m_currentLanguage = match;
        return match;
    }
    // Without a match the caller gets 0, but m_currentLanguage stays as it was.
    return 0;
}

std::optional<QString> DtdCatalog::resolveEntity(const QString &label) const
{
    if (!m_options.dtdTake || !label.startsWith(u'&') || isEmpty())
        return std::nullopt;
    // Cuts off the "&" and the closing ";": "&qtn_a;" has 7 characters, so 5 are taken from
    // position 1, giving "qtn_a".
    const QString key = text::copy(label, 1, label.size() - 2);
    // Looks in the default language, not in the current one that the rename window works on.
    auto found = findEntity(defaultLanguageIndex(), key);
    if (!found)
        return std::nullopt;
    if (m_options.dtdLabel)
        *found += kDtdSuffix;
    return found;
}

std::optional<QString> DtdCatalog::findEntity(int language, const QString &identifier) const
{
    if (!validIndex(language) || identifier.isEmpty())
        return std::nullopt;
    for (const QString &line : m_languages[language].lines()) {
        const auto d = declarationOf(line);
        if (!d || identifierOf(line, *d) != identifier)
            continue;
        // A matching declaration without a one-line text does not end the search; a later one with
        // the same identifier may still supply it.
        if (auto text = declaredText(line, *d))
            return text;
    }
    return std::nullopt;
}

// Trims the identifier, which findEntity does not do. An absent entity and one with an empty text
// look the same in the result.
QString DtdCatalog::findEntityValue(const QString &identifier, int language) const
{
    return findEntity(language, text::trimmed(identifier)).value_or(QString());
}

Status DtdCatalog::setEntity(int language, const QString &identifier, const QString &text)
{
    const QString id = text::trimmed(identifier);
    // Tested before the language index, so a blank identifier succeeds even when the index is not
    // valid.
    if (id.isEmpty())
        return Status::success();
    if (!validIndex(language))
        return Status::failure(Message(msg::DtdNoLanguage, language));
    if (Status s = checkEntityIdentifier(id); !s)
        return s;
    if (Status s = checkEntityText(text); !s)
        return s;
    DtdLanguage &lang = m_languages[language];
    const QString newLine = entityLine(id, text);
    for (QString &line : lang.editableLines()) {
        const auto d = declarationOf(line);
        // The whole line is replaced, so the identifier takes the letter case passed in, and
        // anything else that stood on the line is gone.
        if (d && identifierOf(line, *d).compare(id, Qt::CaseInsensitive) == 0) {
            // An equal line leaves modified and the held bytes alone, so setting the same text
            // again does not count as a change.
            if (line != newLine) {
                line = newLine;
                lang.markEdited();
            }
            return Status::success();
        }
    }
    lang.editableLines().append(newLine);
    lang.markEdited();
    return Status::success();
}

Status DtdCatalog::renameEntity(const QString &oldId, const QString &newId)
{
    if (oldId.isEmpty())
        return Status::success();
    if (Status s = checkEntityIdentifier(newId); !s)
        return s;
    // Each language ends in one of three ways: an exact match is renamed, a match in another case
    // only is left alone, and with no match a placeholder is appended.
    for (DtdLanguage &lang : m_languages) {
        bool anyCase = false;
        bool renamed = false;
        for (QString &line : lang.editableLines()) {
            const auto d = declarationOf(line);
            if (!d)
                continue;
            const QStringView id = identifierOf(line, *d);
            if (id == oldId) {
                // Splices the new name between the old offsets, so indentation, text and whatever
                // follows stay as they were. The view id refers to the old content and must not be
                // used after this.
                line = line.left(d->idStart) + newId + line.mid(d->idEnd);
                renamed = true;
                break;
            }
            // Only noted, without leaving the loop, because an exact match may still follow and
            // takes precedence.
            if (id.compare(oldId, Qt::CaseInsensitive) == 0)
                anyCase = true;
        }
        if (!renamed && !anyCase)
            lang.editableLines().append(entityLine(newId, kPlaceholderText));
        // True just when a line was renamed or appended; a language left alone keeps its held
        // bytes.
        if (renamed || !anyCase)
            lang.markEdited();
    }
    return Status::success();
}

Status DtdCatalog::appendEntity(int language, const QString &identifier, const QString &text)
{
    if (!validIndex(language))
        return Status::failure(Message(msg::DtdNoLanguage, language));
    if (Status s = checkEntityIdentifier(identifier); !s)
        return s;
    if (Status s = checkEntityText(text); !s)
        return s;
    // Goes to the end, so findEntity still returns an earlier declaration of the same identifier
    // if that one has a text.
    m_languages[language].editableLines().append(entityLine(identifier, text));
    m_languages[language].markEdited();
    return Status::success();
}

void DtdCatalog::removeEntities(const QStringList &identifiers)
{
    QStringList ids;
    for (const QString &id : identifiers) {
        const QString t = text::trimmed(id);
        if (!t.isEmpty())
            ids << t;
    }
    // With nothing to delete, no language has its lines split for the scan below.
    if (ids.isEmpty())
        return;
    for (DtdLanguage &lang : m_languages) {
        const qsizetype before = lang.lines().size();
        lang.editableLines().removeIf([&](const QString &line) {
            const auto d = declarationOf(line);
            return d && ids.contains(identifierOf(line, *d).toString());
        });
        // The line count shows whether something was deleted, so languages without these
        // identifiers keep their held bytes and do not become modified.
        if (lang.lines().size() != before)
            lang.markEdited();
    }
}

// Collects the numbers in use, sorts them and returns the first gap: lines with qtn_1, qtn_2 and
// qtn_4 give 0, 1, 2, 4, and the result is 3. Without a gap it is the highest number plus one.
int DtdCatalog::nextEntityNumber(const QStringList &tileCaptions) const
{
    if (!validIndex(m_currentLanguage))
        return 0;
    // The number line of a language counts as 0, so 0 is always present.
    QList<int> values{0};
    for (const QString &caption : tileCaptions) {
        if (caption.contains(QStringLiteral("qtn")))
            values << firstDigitRun(text::copy(caption, 0, 255));
    }
    for (const QString &line : m_languages[m_currentLanguage].lines()) {
        if (!line.contains(QStringLiteral("qtn")))
            continue;
        const qsizetype quote = line.indexOf(u'"');
        // Only the part before the first quote counts, so <!ENTITY qtn_5 "Item 9"> contributes 5.
        // A line without a quote is searched as a whole.
        values << firstDigitRun(quote < 0 ? QStringView(line) : QStringView(line).left(quote));
    }
    // Drops the -1 of runs that are too long. The 0 put in at the start is never dropped, so
    // last() below has an element to return.
    values.removeIf([](int v) { return v < 0; });
    std::sort(values.begin(), values.end());
    for (qsizetype i = 0; i + 1 < values.size(); ++i) {
        // Equal neighbours are not a gap, so a number used by both a caption and a line does no
        // harm.
        if (values[i + 1] > values[i] + 1)
            return values[i] + 1;
    }
    return values.last() + 1;
}

Result<QString> DtdCatalog::typedLanguageNumber(const QString &answer, const Message &notDigits)
{
    QString number = text::trimmed(answer);
    // Must come before the digit test, since all_of is true for an empty text.
    if (number.isEmpty())
        return QString();
    if (!std::all_of(number.begin(), number.end(), isAsciiDigit))
        return Result<QString>::failure(notDigits);
    if (number.size() == 1)
        number.prepend(u'0');
    if (!isLanguageCode(number))
        return Result<QString>::failure(Message(msg::DtdNumberLength));
    return number;
}

Result<QString> DtdCatalog::checkNewLanguageNumber(const QString &answer) const
{
    auto number = typedLanguageNumber(answer, Message(msg::DtdDigitsOnly));
    // Compares the padded number, so a typed "1" clashes with an existing "01". A failed result is
    // passed on with its own message.
    if (number && indexOf(number.value()) >= 0)
        return Result<QString>::failure(Message(msg::DtdDuplicate));
    return number;
}

Status DtdCatalog::addLanguageFromFile(const QString &number, const QString &path)
{
    if (!isLanguageCode(number))
        return Status::failure(Message(msg::DtdNumberLength));
    if (indexOf(number) >= 0)
        return Status::failure(Message(msg::DtdDuplicate));
    // Noted before the read, because readLanguage appends. The first language of an empty
    // catalogue becomes current even if the index was -1.
    const bool wasEmpty = isEmpty();
    if (Status s = readLanguage(number, path); !s)
        return s;
    if (wasEmpty)
        m_currentLanguage = 0;
    return Status::success();
}

void DtdCatalog::replaceLanguages(const QList<DtdLanguage> &languages)
{
    // The list is copied as a value, so later edits here do not reach the caller's list, such as
    // one kept for an undo.
    m_languages = languages;
    if (m_currentLanguage >= size())
        m_currentLanguage = 0;
}

void DtdCatalog::moveLastInto(int language)
{
    if (!validIndex(language))
        return;
    // With 01, 16, 93 and 101, removing index 1 gives 01, 101, 93. If the last language itself is
    // removed, there is nothing to move.
    if (language != size() - 1)
        m_languages[language] = m_languages.last();
    m_languages.removeLast();
    if (m_currentLanguage >= size())
        m_currentLanguage = 0;
}

// Checks nothing itself: the languages passed in come from newLanguage, which has tested the
// number for form and repetition.
Status DtdCatalog::appendLanguage(DtdLanguage language)
{
    if (isEmpty())
        m_currentLanguage = 0;
    m_languages.append(std::move(language));
    return Status::success();
}

Status DtdCatalog::createLanguage(const QString &number, const QDateTime &when,
                                  const QLocale &locale)
{
    if (m_scratchFolder.isEmpty())
        return Status::failure(Message(msg::DtdNoScratchFolder));
    // Tested before the number becomes part of a path.
    if (!isLanguageCode(number))
        return Status::failure(Message(msg::DtdNumberLength));
    const QString folder = platform::joinPath(m_scratchFolder, number);
    return createLanguageAt(number, platform::joinPath(folder, kScratchName), when, locale);
}

Result<DtdLanguage> DtdCatalog::newLanguage(const QString &number, const QString &filePath,
                                            const QDateTime &when, const QLocale &locale) const
{
    if (!isLanguageCode(number))
        return Result<DtdLanguage>::failure(Message(msg::DtdNumberLength));
    if (indexOf(number) >= 0)
        return Result<DtdLanguage>::failure(Message(msg::DtdDuplicate));
    DtdLanguage language;
    language.number = number;
    language.path = filePath;
    language.setLines(newLanguageHeader(HeaderStyle::Generated, when, locale));
    return language;
}

Status DtdCatalog::createLanguageAt(const QString &number, const QString &filePath,
                                    const QDateTime &when, const QLocale &locale)
{
    // Both checks on the number are made here, before a folder or file is created.
    Result<DtdLanguage> language = newLanguage(number, filePath, when, locale);
    if (!language)
        return language.status();
    // Written before it joins the catalogue: a language whose file could not
    // be made would otherwise point at nothing.
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return Status::failure(Message(msg::DtdCannotCreateFolder, filePath));
    if (Status s = textcodec::writeFileAtomically(filePath, fileBytes(language.value().lines()));
        !s)
        return s;
    // The language joins unmodified, since its file on disk already holds these lines.
    return appendLanguage(language.take());
}

Status DtdCatalog::addLanguageInMemory(const QString &number, const QString &filePath,
                                       const QDateTime &when, const QLocale &locale)
{
    Result<DtdLanguage> language = newLanguage(number, filePath, when, locale);
    if (!language)
        return language.status();
    DtdLanguage made = language.take();
    // No file exists at filePath yet, so the language has to count as changed from the start.
    made.markEdited();
    return appendLanguage(std::move(made));
}

Status DtdCatalog::addLanguageRead(const QString &number, const QString &file,
                                   const QString &filePath)
{
    if (!isLanguageCode(number))
        return Status::failure(Message(msg::DtdNumberLength));
    if (indexOf(number) >= 0)
        return Status::failure(Message(msg::DtdDuplicate));
    const bool wasEmpty = isEmpty();
    if (Status s = readLanguage(number, file); !s)
        return s;
    DtdLanguage &added = m_languages.last();
    // Reading set the path to the source file; replacing it sends later saves to filePath and
    // leaves the source as it is.
    added.path = filePath;
    // Not yet at its place: the next save writes it there.
    added.modified = true;
    if (wasEmpty)
        m_currentLanguage = 0;
    return Status::success();
}

Status DtdCatalog::addLanguageCopy(const QString &number, const QString &file)
{
    if (!isLanguageCode(number))
        return Status::failure(Message(msg::DtdNumberLength));
    if (indexOf(number) >= 0)
        return Status::failure(Message(msg::DtdDuplicate));
    if (m_scratchFolder.isEmpty())
        return Status::failure(Message(msg::DtdCopyFailed));
    const QString folder = platform::joinPath(m_scratchFolder, number);
    const QString copy = platform::joinPath(folder, kScratchName);
    // Read first, then write: picking the scratch copy itself must not
    // truncate it.
    auto bytes = readCapped(file);
    // The conditions run from left to right, so the folder is made only after a successful read,
    // and the write comes last. All three failures give the same message.
    if (!bytes || !QDir().mkpath(folder) || !textcodec::writeFileAtomically(copy, bytes.value()))
        return Status::failure(Message(msg::DtdCopyFailed));
    const bool wasEmpty = isEmpty();
    // Read from the copy, so the language's path is the scratch file and later edits are not saved
    // into the file that was picked.
    if (Status s = readLanguage(number, copy); !s)
        return s;
    if (wasEmpty)
        m_currentLanguage = 0;
    return Status::success();
}

void DtdCatalog::markAllModified()
{
    for (DtdLanguage &language : m_languages)
        language.modified = true;
}

void DtdCatalog::replaceLines(int language, const QStringList &lines)
{
    if (!validIndex(language))
        return;
    // Has to come before markEdited, which calls lines(); with the split still pending that would
    // be done for nothing on the old bytes.
    m_languages[language].setLines(lines);
    m_languages[language].markEdited();
}

void DtdCatalog::removeLanguage(int language)
{
    if (!validIndex(language))
        return;
    m_languages.removeAt(language);
    if (m_currentLanguage == language)
        m_currentLanguage = 0;
    else if (m_currentLanguage > language)
        --m_currentLanguage;
}

Status DtdCatalog::saveLanguage(int language)
{
    if (!validIndex(language))
        return Status::failure(Message(msg::DtdNoLanguage, language));
    DtdLanguage &lang = m_languages[language];
    const QString folder = QFileInfo(lang.path).absolutePath();
    if (!QDir().mkpath(folder))
        return Status::failure(Message(msg::DtdCannotCreateFolder, lang.path));
    if (Status s = textcodec::writeFileAtomically(lang.path, lang.fileBytes()); !s)
        return s;
    // Cleared only after the write succeeded, so a language that could not be saved still counts
    // as changed.
    lang.modified = false;
    return Status::success();
}

QList<std::pair<QString, QByteArray>> DtdCatalog::filesForSaving() const
{
    QList<std::pair<QString, QByteArray>> files;
    // Takes in unmodified languages too and leaves the modified flags alone, as nothing is written
    // here.
    for (const DtdLanguage &lang : m_languages)
        files.append({lang.number, lang.fileBytes()});
    return files;
}
