/*
 * Holds the open menu, its hidden-UID text and its DTD languages together, and turns changes to
 * them into undoable steps. An edit goes through runEdit(), which takes a snapshot, runs the
 * change, reduces the difference to an EditRecord and pushes it as a RecordedEdit; undo and redo
 * put one side of that record back through applyRecord(). Commands that replace whole texts from
 * outside, such as open() and newFile(), clear the history instead, because records hold positions
 * in the old text. Announcing scopes gather the changes of nested calls into one signal, and
 * syncModified() derives the document's modified flag from the history.
 */
#include "session/session.h"

#include "base/textcodec.h"
#include "base/textops.h"
#include "document/textpane.h"
#include "document/tilebuilder.h"
#include "persistence/tempfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <optional>

// The state an edit starts from. QString and QStringList share their data,
// so taking one costs no copy of the menu text.
struct Session::Snapshot
{
    QString menu;
    MenuDialect dialect = MenuDialect::Matrix;
    QString hidden;
    bool hiddenChanged = false;
    QList<DtdLanguage> languages;
    // The shown folder with its positions in menu; it is only valid together with that text.
    FolderState folder;
    QString path;
    QStringList filesToDelete;
    // The user's hidden list that convert() sets aside before a template replaces it; save()
    // passes it on with the other companions.
    QString keptHidden;
};

namespace {

// Block-wise first (memcmp finds the differing block), then character-wise:
// an edit of a large menu is recorded in a fraction of a millisecond.
constexpr qsizetype kCompareBlock = 512;

// Returns how many leading characters agree, at most n. For "abcd" and "abXd" with n = 4 the
// result is 2. The caller must make sure that both texts hold at least n characters.
qsizetype commonPrefix(const QChar *a, const QChar *b, qsizetype n)
{
    qsizetype i = 0;
    // Requiring a full block below n keeps memcmp() inside both texts; a shorter rest is left to
    // the character loop.
    while (i + kCompareBlock <= n && std::memcmp(a + i, b + i, kCompareBlock * sizeof(QChar)) == 0)
        i += kCompareBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// aEnd and bEnd point just past the texts; at most n characters are compared.
qsizetype commonSuffix(const QChar *aEnd, const QChar *bEnd, qsizetype n)
{
    qsizetype i = 0;
    while (i + kCompareBlock <= n && std::memcmp(aEnd - i - kCompareBlock, bEnd - i - kCompareBlock,
                                                 kCompareBlock * sizeof(QChar)) == 0)
        i += kCompareBlock;
    // Index -1 - i is the character i places before the last one, so i = 0 compares the two last
    // characters.
    while (i < n && aEnd[-1 - i] == bEnd[-1 - i])
        ++i;
    return i;
}

} // namespace

// One DTD language an edit changed, by number (indexes may shift when
// languages are added or removed between edits). Undo and redo change it in
// memory only: the file keeps what was last written until the next save.
struct Session::LanguageChange
{
    QString number;
    // Both sides are whole line lists, so putting one back does not depend on what the language
    // holds at that moment.
    QStringList before, after;
};

// What one edit replaced: the menu range, the hidden-UID text and the DTD
// languages it changed, with both sides, and the folder shown before and
// after (its ranges are true again once the texts are put back).
struct Session::EditRecord
{
    msg::Key name = msg::KeyCount;
    bool menuChanged = false;
    // Valid in the old and the new text alike, because everything in front of it is common to
    // both.
    int position = 0;
    QString removed;  // the text before the edit at position
    QString inserted; // the text after the edit at position
    MenuDialect dialectBefore = MenuDialect::Matrix, dialectAfter = MenuDialect::Matrix;

    bool hiddenTextChanged = false;
    QString hiddenBefore, hiddenAfter;
    // The list's changed flag is recorded beside the text, since an edit can set the flag without
    // altering a character.
    bool hiddenFlagBefore = false, hiddenFlagAfter = false;

    QList<LanguageChange> languages;
    // Languages came or went (a conversion drops them): the whole catalogue
    // is put back instead of single languages.
    bool catalogueChanged = false;
    QList<DtdLanguage> catalogueBefore, catalogueAfter;

    // The document path belongs to the record because a conversion gives the document another
    // path, which undo has to take back.
    QString pathBefore, pathAfter;
    QStringList deletionsBefore, deletionsAfter;
    QString keptHiddenBefore, keptHiddenAfter;

    FolderState folderBefore, folderAfter;

    // Decides whether runEdit() pushes a step and whether a failed edit has to be rolled back. The
    // folder states are not compared: showing another folder is not an edit.
    bool changesSomething() const
    {
        return menuChanged || dialectBefore != dialectAfter || hiddenTextChanged ||
               hiddenFlagBefore != hiddenFlagAfter || !languages.isEmpty() || catalogueChanged ||
               pathBefore != pathAfter || deletionsBefore != deletionsAfter;
    }
};

namespace {

// Several problems as one message, in order.
Message joined(const QList<Message> &problems)
{
    // value(0) yields a default Message for an empty list. Three problems a, b and c nest to the
    // left: first a with b, then that pair with c.
    Message all = problems.value(0);
    for (qsizetype i = 1; i < problems.size(); ++i)
        all = Message(msg::SessionProblems, all, problems.at(i));
    return all;
}

// Where undo cannot go: undo stops here and says why; redo passes.
class BarrierCommand : public EditCommand
{
public:
    explicit BarrierCommand(msg::Key reason)
        : m_reason(reason)
    {
    }
    msg::Key name() const override { return m_reason; }
    // EditHistory::undo() leaves its position alone when a command fails, so the steps below a
    // barrier stay out of reach until the history is cleared or cut.
    Status undo() override
    {
        return Status::failure(Message(msg::SessionUndoBarrier, Message(m_reason)));
    }
    Status redo() override { return Status::success(); }

private:
    msg::Key m_reason;
};

} // namespace

// The history's entry for one edit. It keeps a reference to the session, so it must not be run
// after the session is gone; all the work is done by applyRecord(), with true for the side before
// the edit.
class Session::RecordedEdit : public EditCommand
{
public:
    RecordedEdit(Session &session, EditRecord record)
        : m_session(session)
        , m_record(std::move(record))
    {
    }
    msg::Key name() const override { return m_record.name; }
    Status undo() override { return m_session.applyRecord(m_record, true); }
    Status redo() override { return m_session.applyRecord(m_record, false); }

private:
    Session &m_session;
    EditRecord m_record;
};

// Holds back change signals while it lives. Scopes nest through m_announceDepth, and only the
// outermost one emits, once, with the union of what was announced inside. Because the destructor
// does this, early returns are covered too, and views do not draw a half-changed session.
class Session::Announcing
{
public:
    explicit Announcing(Session &session)
        : m_session(session)
    {
        ++m_session.m_announceDepth;
    }
    ~Announcing()
    {
        if (--m_session.m_announceDepth > 0 || !m_session.m_pendingChanges)
            return;
        const SessionChanges what = m_session.m_pendingChanges;
        // Cleared before the signal goes out, so a receiver that calls back into the session
        // starts with an empty set and does not announce these changes again.
        m_session.m_pendingChanges = {};
        emit m_session.m_announcer.changed(what);
    }
    Announcing(const Announcing &) = delete;
    Announcing &operator=(const Announcing &) = delete;

private:
    Session &m_session;
};

namespace {

// What putting one side of a record in place changes, for the views.
SessionChanges changesOf(bool menu, bool hidden, bool languages)
{
    // History and ShownFolder are set in every case, since putting a side in place rescans the
    // folder and touches the step list.
    SessionChanges what = SessionChange::History | SessionChange::ShownFolder;
    if (menu)
        what |= SessionChange::MenuText;
    if (hidden)
        what |= SessionChange::HiddenText;
    if (languages)
        what |= SessionChange::Languages;
    return what;
}

} // namespace

Session::Session() = default;
Session::~Session() = default;

// Adds what to the pending set and emits at once only outside an Announcing scope. Inside one, the
// call may come before the change it describes, as the signal waits for the scope to end.
void Session::announce(SessionChanges what)
{
    m_pendingChanges |= what;
    if (m_announceDepth > 0)
        return;
    const SessionChanges pending = m_pendingChanges;
    m_pendingChanges = {};
    emit m_announcer.changed(pending);
}

// ---- Set-up -------------------------------------------------------------------

void Session::applySettings(const Settings &settings)
{
    m_settings = settings;
    // The catalogue keeps lookup options derived from the settings, so they have to be set again
    // whenever the settings are replaced.
    m_dtd.setLookupOptions(settingsfile::dtdLookupOptions(settings));
}

StartupReport Session::prepareDataFolder(const QString &dataFolder, InstanceTempFolder &temp,
                                         const StarterDefaults &defaults)
{
    // The leading :: picks the free function; without it the name would find this member.
    StartupReport report = ::prepareDataFolder(dataFolder, temp, m_names, defaults);
    // The scanner is given the system UIDs separately from the name database, so they are passed
    // on after the lists have been loaded.
    m_scanner.setSystemUids(m_names.systemUids());
    announce(SessionChange::NameLists);
    return report;
}

// Only sets the options. Nothing is rescanned or announced here, so the shown folder keeps its
// tiles until a scan such as refresh().
void Session::setScanFilters(bool hideSystem, bool hideHidden)
{
    m_scanner.options.hideSystem = hideSystem;
    m_scanner.options.hideHidden = hideHidden;
}

bool Session::hasUnsavedWork() const
{
    // Staged packs and files waiting for deletion count as well: a removed language's file stays
    // on disk until the next save, so closing now would lose that removal.
    return saving::hasUnsavedWork(m_document, m_hidden) || m_packsUnsaved ||
           !m_filesToDelete.isEmpty();
}

void Session::loadNames(const QString &dataFolder, const QString &starterFolder, bool writeMissing)
{
    m_names.load(dataFolder, starterFolder, writeMissing);
    m_scanner.setSystemUids(m_names.systemUids());
    announce(SessionChange::NameLists);
}

void Session::refreshSystemUids()
{
    m_scanner.setSystemUids(m_names.systemUids());
    announce(SessionChange::NameLists);
}

void Session::setTempFolder(InstanceTempFolder *temp)
{
    // The pointer is kept without ownership, so the folder object must outlive its use here. Null
    // is allowed and leaves the catalogue with an empty scratch path.
    m_temp = temp;
    m_dtd.setScratchFolder(temp ? temp->path() : QString());
}

// ---- Open, save, close ----------------------------------------------------------

OpenReport Session::open(const QString &path)
{
    return open(opening::resolveOpenPath(path));
}

// Loads the target completely before touching the session, then replaces what the target brought:
// a menu with its languages, only a hidden-UID text, or only a list of DTD files. What does not
// come with the target stays as it is, and the history is cleared as far as its records no longer
// fit.
OpenReport Session::open(const opening::OpenTarget &target, View view)
{
    const Announcing announcing(*this);
    OpenReport report;
    opening::OpenOptions options;
    options.tempFolder = m_temp ? m_temp->path() : QString();
    options.fixedDialect = m_fixedDialect;
    options.dialect = m_document.dialect();
    report.opened = opening::loadTarget(target, options);
    report.status = report.opened.status;
    // Nothing of the session has been replaced yet, so a failed load leaves the open document and
    // its history as they were.
    if (!report.status) {
        report.messages << report.status.message();
        return report;
    }

    // Both values have to be read before applyOpenResult() replaces the texts; they decide below
    // what becomes of the history.
    const bool hadUnsavedMenu = m_document.modified();
    const QString hiddenBefore = m_hidden.text();
    opening::applyOpenResult(report.opened, m_document, m_hidden);
    // A text read from a file is what that file holds; a template is on no disk.
    if (m_hidden.text() != hiddenBefore || !m_hiddenSaved)
        m_hiddenSaved =
            m_hidden.hasUnsavedEdits() ? std::nullopt : std::optional<QString>(m_hidden.text());
    // The document holds the loaded bytes now: the report's copy would keep
    // them alive beside the decoded text for as long as the report lives.
    report.opened.menu = MenuDocument();
    m_scanner.setHiddenText(m_hidden.text());
    report.menuOpened = report.opened.hasMenu;
    if (report.menuOpened)
        m_hiddenCompanion = report.opened.hidden;

    if (report.opened.replacesDtdList) {
        QList<DtdSource> sources;
        // Codes and paths are paired by position, and the shorter list ends the loop, so a path
        // without a code is not loaded.
        for (int i = 0; i < report.opened.dtdPaths.size() && i < report.opened.dtdCodes.size(); ++i)
            sources.append({report.opened.dtdCodes[i], report.opened.dtdPaths[i]});
        report.languages = m_dtd.loadLanguages(sources);
    } else if (report.menuOpened) {
        report.languages = m_dtd.loadLanguages(m_document.path(), m_document.dialect());
    }
    report.messages = report.opened.messages;
    // Languages that cannot be loaded add a message but do not fail the opening: report.status
    // stays that of the target itself.
    if (!report.languages)
        report.messages << report.languages.message();
    for (const DtdLanguage &l : m_dtd.languages())
        report.languageNumbers << l.number;

    if (report.menuOpened) {
        // The packs chosen for the old document went with the temporary
        // folder's contents: they are not the new one's.
        m_mifList.clear();
        // A newly opened menu starts without pending pack changes or deletions; those left from
        // the old document would otherwise be carried out by the next save.
        m_packsUnsaved = false;
        m_filesToDelete.clear();
        PhoneIconFiles::Sources icons;
        // An archive is its own icon source. Otherwise the opened folder, if there was one, is
        // listed before the menu's path.
        if (report.opened.target.route == opening::OpenRoute::ZipArchive) {
            icons.zipPath = report.opened.target.file;
        } else {
            if (report.opened.target.isFolder())
                icons.paths << report.opened.target.path;
            icons.paths << m_document.path();
        }
        resetPhoneIcons(icons);
        m_dtd.selectDefaultLanguage();
        if (view == View::Root)
            report.scan = showRoot();
        m_keptHidden.clear();
        // The old records hold positions in the former menu text, and replaying one would cut the
        // new text at the wrong place.
        m_history.clear();
    } else if (m_hidden.text() != hiddenBefore || report.opened.replacesDtdList) {
        // The menu stays with its unsaved edits, but the commands no longer
        // fit the texts that were replaced.
        m_history.clear(!hadUnsavedMenu);
    }
    announce(report.menuOpened
                 ? kEverySessionChange
                 : SessionChanges(SessionChange::HiddenText | SessionChange::History |
                                  SessionChange::Languages | SessionChange::ShownFolder));
    // The flag follows the history just cleared. When a menu with unsaved edits stayed open,
    // clear(false) left no clean position, so the menu remains modified.
    syncModified();
    return report;
}

void Session::addMifListEntry(const QString &entry, const QString &mifFileName)
{
    // Entries are phone paths (Resource\apps\a.mif): the name is the last part.
    auto fileNameOf = [](const QString &path) {
        // For Resource\apps\a.mif the last separator is at 13, so mid(14) gives a.mif. Without a
        // separator the index is -1 and mid(0) returns the whole text.
        const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
        return path.mid(cut + 1);
    };
    const QString wanted = fileNameOf(mifFileName);
    // The staged copy may be new even when the entry is not.
    const auto restage = qScopeGuard([this] { resetPhoneIcons(m_phoneIcons->sources()); });
    for (const QString &listed : std::as_const(m_mifList)) {
        // File names are compared without their folders and without regard to case, so a second
        // entry with the same name is not listed and does not make the packs unsaved.
        if (fileNameOf(listed).compare(wanted, Qt::CaseInsensitive) == 0)
            return;
    }
    // The guard above runs on leaving the function, after this append, so the rebuilt icon files
    // already include the new entry.
    m_mifList << entry;
    m_packsUnsaved = true;
    announce(SessionChange::StagedPacks);
}

void Session::resetPhoneIcons(PhoneIconFiles::Sources sources)
{
    // The sources may be those of the present object. Their staged part is rebuilt from m_mifList,
    // and keeping the old one would list entries twice.
    sources.staged.clear();
    if (m_temp) {
        // An entry is a path with backslashes below the temporary folder: Resource\apps\a.mif is
        // looked for at Resource/apps/a.mif there.
        for (const QString &entry : std::as_const(m_mifList))
            sources.staged.append(
                {entry, QDir(m_temp->path()).filePath(QString(entry).replace(u'\\', u'/'))});
    }
    // A new object replaces the old one instead of being changed in place, so whoever still shares
    // the old pointer keeps a consistent set.
    m_phoneIcons = std::make_shared<const PhoneIconFiles>(std::move(sources));
}

saving::SaveReport Session::save(saving::SaveForm form, const QString &target,
                                 const QString &hiddenUidPath)
{
    saving::SaveCompanions companions;
    for (const DtdLanguage &l : m_dtd.languages())
        companions.dtds.append(saving::DtdFile::of(l));
    companions.stagingFolder = m_temp ? m_temp->path() : QString();
    companions.mifList = m_mifList;
    // Has to be read before saving. Only a flag that goes from set to clear during saveDocument()
    // shows that the hidden text was written, and then that text becomes the known file content.
    const bool hiddenWasChanged = m_hidden.isChanged();
    companions.keptHiddenList = m_keptHidden;
    saving::SaveReport report =
        saving::saveDocument(form, m_document, m_hidden, companions, target, hiddenUidPath);
    if (hiddenWasChanged && !m_hidden.isChanged())
        m_hiddenSaved = m_hidden.text();
    // The clean mark moves and removed languages lose their files only after a successful save;
    // after a failed one the pending deletions are kept for the next attempt. A file that cannot
    // be deleted is reported without failing the save.
    if (report.status.ok()) {
        m_history.setClean();
        m_packsUnsaved = false;
        report.failures << deleteRemovedLanguageFiles();
        announce(SessionChange::History | SessionChange::StagedPacks);
    }
    return report;
}

saving::SaveReport Session::save(const QString &target, const QString &hiddenUidPath)
{
    return save(saving::chooseSaveForm(m_settings), target, hiddenUidPath);
}

// The order of choice is the file taken by useHiddenFile(), then the file found when the menu was
// opened, and last the standard file name beside the menu.
QString Session::hiddenUidTarget() const
{
    if (!m_hiddenTarget.isEmpty())
        return m_hiddenTarget;
    if (m_hiddenCompanion.origin == opening::HiddenCompanion::Origin::File &&
        !m_hiddenCompanion.foundPath.isEmpty())
        return m_hiddenCompanion.foundPath;
    return QFileInfo(m_document.path()).absoluteDir().filePath(HiddenUidList::kFileName);
}

// Writes the menu, then the modified languages, then the hidden list, and stops at the first
// failure. Parts already written stay written and are marked as saved one by one, so a repeated
// call takes up what is still pending.
Status Session::saveInPlace()
{
    const Announcing announcing(*this);
    // Announced before any work: the scope above holds the signal, so it is sent on each of the
    // returns below, including those after a partial save.
    announce(SessionChange::History | SessionChange::Languages | SessionChange::HiddenText);
    if (m_document.path().isEmpty())
        return Status::failure(Message(msg::SaveNothing));
    const Status written =
        textcodec::writeFileAtomically(m_document.path(), saving::menuFileBytes(m_document.text()));
    if (!written)
        return Status::failure(Message(msg::SessionNotWritten,
                                       QDir::toNativeSeparators(m_document.path()),
                                       written.message()));
    m_document.setModified(false);
    m_history.setClean();
    if (Status saved = saveLanguagesInPlace(); !saved)
        return saved;
    if (m_hidden.isChanged()) {
        if (Status saved = m_hidden.saveFile(hiddenUidTarget()); !saved)
            return saved;
        m_hidden.setChanged(false);
        m_hiddenSaved = m_hidden.text();
    }
    m_packsUnsaved = false;
    return Status::success();
}

Status Session::saveLanguagesInPlace()
{
    const Announcing announcing(*this);
    announce(SessionChange::Languages);
    for (int i = 0; i < m_dtd.size(); ++i) {
        // Skipping unmodified languages leaves their files untouched. A failed write returns at
        // once, before any file is deleted, so the pending deletions survive.
        if (!m_dtd.language(i).modified)
            continue;
        if (Status saved = m_dtd.saveLanguage(i); !saved)
            return saved;
    }
    // Deletions come after the writes, so no language file is removed while another language still
    // could not be stored.
    if (const QList<Message> failed = deleteRemovedLanguageFiles(); !failed.isEmpty())
        return Status::failure(joined(failed));
    return Status::success();
}

QList<Message> Session::deleteRemovedLanguageFiles()
{
    QList<Message> failures;
    for (const QString &path : std::as_const(m_filesToDelete)) {
        // A language added again under that path keeps its file.
        const bool inUse = std::any_of(m_dtd.languages().begin(), m_dtd.languages().end(),
                                       [&](const DtdLanguage &l) { return l.path == path; });
        // A file that is already missing counts as deleted; only a file that exists and resists
        // removal is reported.
        if (!inUse && QFile::exists(path) && !QFile::remove(path))
            failures << Message(msg::SessionNotDeleted, QDir::toNativeSeparators(path));
    }
    // The list is emptied even when a file stayed: the failure is reported once and not tried
    // again at the next save.
    m_filesToDelete.clear();
    return failures;
}

// Puts the session back to having no document. A failure to clear the temporary folder is kept in
// status while the rest is still reset, so the caller gets an empty session either way. The
// hidden-UID text itself is not cleared here.
Status Session::close()
{
    const Announcing announcing(*this);
    announce(kEverySessionChange);
    Status status;
    if (m_temp)
        status = saving::closeDocument(m_document, *m_temp);
    else
        m_document.clear();
    m_dtd.clear();
    m_scanner.resetScan(true);
    m_overflowed = false;
    m_lastScan = {};
    m_hiddenCompanion = {};
    m_mifList.clear();
    m_packsUnsaved = false;
    m_filesToDelete.clear();
    // With no value the session knows of no file that holds the present hidden text.
    m_hiddenSaved.reset();
    m_keptHidden.clear();
    m_history.clear();
    // Must follow m_mifList.clear(), since the staged icons are rebuilt from that list.
    resetPhoneIcons({});
    return status;
}

// ---- The shown folder --------------------------------------------------------------

ScanOutcome Session::showRoot()
{
    // The navigation does the scan; the session keeps the outcome and its overflow flag, which the
    // other folder commands below store in the same way.
    const ScanOutcome outcome = m_navigation.showRoot(m_document);
    m_overflowed = outcome.overflow;
    m_lastScan = outcome;
    announce(SessionChange::ShownFolder);
    return outcome;
}

// Shows the folder reached by taking the path's tile indexes one after another from the root: {2,
// 0} enters tile 2 of the root and then tile 0 of that folder. An empty path shows the root.
Result<ScanOutcome> Session::enterFolder(const QList<int> &path)
{
    ScanOutcome outcome = showRoot();
    // A root that cannot be scanned has no tiles to enter, so the reason is worked out from the
    // document before the loop begins.
    if (!m_scanner.currentRange().valid)
        return Result<ScanOutcome>::failure(MenuScanner::diagnoseRoot(m_document).reason());
    for (int index : path) {
        // On a wrong index the walk ends where it stands: the last folder entered stays shown, and
        // the error is returned.
        auto entered = m_navigation.enterFolder(m_document, index);
        if (!entered)
            return entered;
        outcome = entered.value();
        m_overflowed = outcome.overflow;
        m_lastScan = outcome;
        announce(SessionChange::ShownFolder);
        announce(SessionChange::ShownFolder);
    }
    return outcome;
}

ScanOutcome Session::toRoot()
{
    const ScanOutcome outcome = m_navigation.toRoot(m_document);
    m_overflowed = outcome.overflow;
    m_lastScan = outcome;
    announce(SessionChange::ShownFolder);
    return outcome;
}

ScanOutcome Session::refresh()
{
    const ScanOutcome outcome = m_navigation.refresh(m_document);
    m_overflowed = outcome.overflow;
    m_lastScan = outcome;
    announce(SessionChange::ShownFolder);
    return outcome;
}

Result<ScanOutcome> Session::openFolder(int index)
{
    auto entered = m_navigation.enterFolder(m_document, index);
    // A refused folder leaves the overflow flag and the last scan as they were and announces
    // nothing.
    if (entered) {
        m_overflowed = entered.value().overflow;
        m_lastScan = entered.value();
        announce(SessionChange::ShownFolder);
    }
    return entered;
}

Result<ScanOutcome> Session::goUp(int *selectIndex)
{
    auto up = m_navigation.goUp(m_document, selectIndex);
    if (up) {
        m_overflowed = up.value().overflow;
        m_lastScan = up.value();
        announce(SessionChange::ShownFolder);
    }
    return up;
}

// Finds the text position that a move into the folder at path needs. It works with a scanner and
// navigation of its own, so the folder on screen does not change.
Result<int> Session::moveTargetOf(const QList<int> &path) const
{
    MenuScanner scanner;
    // The options, system UIDs and hidden text must match those of the session's scanner: they
    // decide which tiles exist, and with other ones the indexes in path would point at other
    // tiles.
    scanner.options = m_scanner.options;
    scanner.setSystemUids(m_names.systemUids());
    scanner.setHiddenText(m_hidden.text());
    FolderNavigation nav(scanner);
    nav.showRoot(m_document);
    if (!scanner.currentRange().valid)
        return Result<int>::failure(Message(msg::EditTargetNotFolder));
    // The last index is only looked up, not entered; the ones before it are the folders to walk
    // through. For {3, 1} the walk enters tile 3 and then examines tile 1.
    QList<int> parent = path;
    const int last = parent.isEmpty() ? -1 : parent.takeLast();
    for (int index : parent) {
        if (auto entered = nav.enterFolder(m_document, index); !entered)
            return Result<int>::failure(entered.status());
    }
    // An empty path stands for the root, whose target is the range end plus the length of the
    // closing tag: an end of 900 and a tag of 9 characters give 909.
    if (last < 0)
        return scanner.rootRange().end + int(m_document.tags().folderClose.size());
    // Refuses an index past the tiles, a tile that is no folder, and a folder without a known end,
    // so the returned position is never negative here.
    if (last >= scanner.tiles().size() || scanner.tiles()[last].kind != ElementKind::Folder ||
        scanner.tiles()[last].folderEnd < 0)
        return Result<int>::failure(Message(msg::EditTargetNotFolder));
    return scanner.tiles()[last].folderEnd;
}

int Session::iconsPerRow() const
{
    switch (m_settings.iconsPerRow) {
    case IconsPerRowChoice::Four:
        return 4;
    case IconsPerRowChoice::Custom:
        // A custom value of zero or less gives one icon per row, so callers may rely on a positive
        // count.
        return std::max(1, m_settings.customIconsPerRow);
    default:
        return 3;
    }
}

// ---- Recording edits ---------------------------------------------------------------

Session::Snapshot Session::takeSnapshot() const
{
    // The values fill Snapshot in the order of its fields. Several of them are plain QStrings, so
    // two swapped entries would still compile and undo would restore the wrong text.
    return {m_document.text(),    m_document.dialect(), m_hidden.text(),
            m_hidden.isChanged(), m_dtd.languages(),    shownFolder(),
            m_document.path(),    m_filesToDelete,      m_keptHidden};
}

// Compares the session with an earlier snapshot and keeps only what differs. folderAfter is left
// unset, because the folder to show is known only after the edit; runEdit() fills it in.
Session::EditRecord Session::recordSince(const Snapshot &before, msg::Key name) const
{
    EditRecord r;
    r.name = name;
    const QString &now = m_document.text();
    // One range from the first to the last differing character: the rest
    // of the text is shared by both sides.
    const qsizetype shorter = std::min(now.size(), before.menu.size());
    // Before "abcYYde" and now "abcXde" give head 3 and, below, tail 2: removed is "YY", inserted
    // is "X", and the position is 3.
    const qsizetype head = commonPrefix(now.constData(), before.menu.constData(), shorter);
    // For equal texts head reaches both lengths, and the record says nothing about the menu. A
    // text that only grew or shrank at its end still differs in one of the two lengths.
    if (head < now.size() || head < before.menu.size()) {
        // The limit shorter - head keeps prefix and suffix from overlapping. From "aa" to "aaa"
        // head is 2 and the limit 0, so one "a" is inserted at 2; without the limit the lengths
        // below could turn negative.
        const qsizetype tail =
            commonSuffix(now.constData() + now.size(), before.menu.constData() + before.menu.size(),
                         shorter - head);
        r.menuChanged = true;
        r.position = int(head);
        r.removed = before.menu.mid(head, before.menu.size() - head - tail);
        r.inserted = now.mid(head, now.size() - head - tail);
    }
    r.dialectBefore = before.dialect;
    r.dialectAfter = m_document.dialect();
    r.hiddenTextChanged = m_hidden.text() != before.hidden;
    r.hiddenBefore = before.hidden;
    r.hiddenAfter = m_hidden.text();
    r.hiddenFlagBefore = before.hiddenChanged;
    r.hiddenFlagAfter = m_hidden.isChanged();
    r.pathBefore = before.path;
    r.pathAfter = m_document.path();
    r.deletionsBefore = before.filesToDelete;
    r.deletionsAfter = m_filesToDelete;
    r.keptHiddenBefore = before.keptHidden;
    r.keptHiddenAfter = m_keptHidden;
    auto numbers = [](const QList<DtdLanguage> &languages) {
        QStringList out;
        for (const DtdLanguage &l : languages)
            out << l.number;
        return out;
    };
    // The numbers are compared in order, so adding, removing or moving a language makes the record
    // keep both whole catalogues, and the line comparison below is skipped.
    if (numbers(before.languages) != numbers(m_dtd.languages())) {
        r.catalogueChanged = true;
        r.catalogueBefore = before.languages;
        r.catalogueAfter = m_dtd.languages();
        r.folderBefore = before.folder;
        return r;
    }
    // From here on the same numbers stand in the same order, so equal indexes mean the same
    // language.
    for (int i = 0; i < m_dtd.size() && i < before.languages.size(); ++i) {
        const DtdLanguage &l = m_dtd.language(i);
        if (!l.hasSameLines(before.languages[i]))
            r.languages.append({l.number, before.languages[i].lines(), l.lines()});
    }
    r.folderBefore = before.folder;
    return r;
}

Status Session::putLanguage(const LanguageChange &language, bool toBefore)
{
    // Looked up by number, since its index may have changed after the record was made. A language
    // that is gone is reported and nothing is changed.
    const int index = m_dtd.indexOf(language.number);
    if (index < 0)
        return Status::failure(Message(msg::SessionLanguageGone, language.number));
    // Marked modified: whatever the file holds, the next save writes it.
    m_dtd.replaceLines(index, toBefore ? language.before : language.after);
    return Status::success();
}

// Puts one side of a record in place: the state before the edit when toBefore is true, the state
// after it otherwise. The texts must be those of the opposite side when it is called, which holds
// as long as the history runs its steps in order.
Status Session::applyRecord(const EditRecord &record, bool toBefore)
{
    const Announcing announcing(*this);
    // Languages first: a write may fail, and then everything this call did
    // is taken back before the message returns.
    for (int k = 0; k < record.languages.size(); ++k) {
        const Status s = putLanguage(record.languages[k], toBefore);
        if (s)
            continue;
        // Language k was not changed, so the ones before it are put back to the opposite side in
        // reverse order, and the session is as it was before the call.
        for (int j = k - 1; j >= 0; --j)
            (void)putLanguage(record.languages[j], !toBefore);
        return s;
    }

    if (record.catalogueChanged) {
        m_dtd.replaceLanguages(toBefore ? record.catalogueBefore : record.catalogueAfter);
        // Their flags are as they were then; a save or a removal since may
        // have changed their files.
        m_dtd.markAllModified();
    }
    m_document.setPath(toBefore ? record.pathBefore : record.pathAfter);
    m_keptHidden = toBefore ? record.keptHiddenBefore : record.keptHiddenAfter;
    if (record.hiddenTextChanged)
        m_hidden.setText(toBefore ? record.hiddenBefore : record.hiddenAfter);
    // The recorded flag is as it was then; a save since may have written
    // the other text: a text that differs from the file is always saved.
    m_hidden.setChanged((toBefore ? record.hiddenFlagBefore : record.hiddenFlagAfter) ||
                        hiddenDiffersFromFile());
    // The deletion list goes back with the languages: undoing a removal takes its file off the
    // list again, so the next save does not delete it.
    m_filesToDelete = toBefore ? record.deletionsBefore : record.deletionsAfter;
    // The scanner needs the restored hidden text before showFolder() rescans below, or tiles would
    // be filtered by the old lists.
    m_scanner.setHiddenText(m_hidden.text());

    if (record.menuChanged) {
        // The length to replace is that of the text standing there now. If an edit turned "YY"
        // into "X" at 3, undo replaces one character with "YY" and redo replaces two with "X".
        const QString &now = toBefore ? record.inserted : record.removed;
        m_document.replace(record.position, int(now.size()),
                           toBefore ? record.removed : record.inserted);
    }
    const MenuDialect dialect = toBefore ? record.dialectBefore : record.dialectAfter;
    m_document.setMatrixDialect(dialect == MenuDialect::Matrix);
    // Comes after the texts and the dialect, because the recorded ranges are positions in exactly
    // that text.
    showFolder(toBefore ? record.folderBefore : record.folderAfter);
    announce(
        changesOf(record.menuChanged || record.dialectBefore != record.dialectAfter ||
                      record.pathBefore != record.pathAfter,
                  record.hiddenTextChanged || record.hiddenFlagBefore != record.hiddenFlagAfter,
                  !record.languages.isEmpty() || record.catalogueChanged));
    return Status::success();
}

// Rescans the folder described by state, whose positions have to fit the document's present text;
// they are not carried over from an older one here.
void Session::showFolder(FolderState state)
{
    const ScanOutcome outcome = changing::rescanFolder(m_document, m_scanner, state);
    m_overflowed = outcome.overflow;
    m_lastScan = outcome;
    announce(SessionChange::ShownFolder);
}

// Ties the modified flag to the history. Saved at position 2, an edit to position 3 sets it and
// undo back to 2 clears it. It has to follow whatever moves the position or the clean mark.
void Session::syncModified()
{
    m_document.setModified(!m_history.isClean());
    announce(SessionChange::History);
}

// Runs one edit as one undoable step. The edit receives the shown folder's state and must leave in
// it positions that fit the text after its change. On success the difference to the snapshot is
// pushed; on failure whatever was already changed is put back, so callers can return an error from
// the middle of a sequence.
template<typename T, typename Edit>
Result<T> Session::runEdit(msg::Key name, Edit &&edit)
{
    const Announcing announcing(*this);
    const Snapshot before = takeSnapshot();
    // The edit works on its own copy; before.folder keeps the old positions, which recordSince()
    // stores for undo and the failure path uses.
    FolderState state = before.folder;
    Result<T> done = edit(state);
    // A hidden-UID text an edit changed is saved, whatever flag it set.
    if (done && m_hidden.text() != before.hidden && hiddenDiffersFromFile())
        m_hidden.setChanged(true);
    EditRecord record = recordSince(before, name);
    if (!done) {
        // The core edits check before they change anything; a sequence of
        // several steps may have changed some: they go back.
        if (!record.changesSomething()) {
            // Nothing was changed, so only the folder is scanned again with its old positions, and
            // no step is added.
            showFolder(before.folder);
            return done;
        }
        // The unfinished record serves as the rollback. If that fails as well, both messages are
        // returned together.
        if (Status back = applyRecord(record, true); !back)
            return Result<T>::failure(
                Message(msg::SessionProblems, done.message(), back.message()));
        syncModified();
        return done;
    }
    // The new folder has to be shown before it is recorded, so that redo later gets the positions
    // found by this scan.
    showFolder(state);
    record.folderAfter = shownFolder();
    announce(
        changesOf(record.menuChanged || record.dialectBefore != record.dialectAfter ||
                      record.pathBefore != record.pathAfter,
                  record.hiddenTextChanged || record.hiddenFlagBefore != record.hiddenFlagAfter,
                  !record.languages.isEmpty() || record.catalogueChanged));
    // An edit without effect leaves no step, and since push() is not reached, commands that can
    // still be redone are kept.
    if (record.changesSomething())
        m_history.push(std::make_unique<RecordedEdit>(*this, std::move(record)));
    syncModified();
    return done;
}

// ---- Edits -------------------------------------------------------------------------

Result<creation::CreatedItem> Session::create(const creation::NewItemFields &fields)
{
    const bool folder = fields.mode == creation::CreationMode::Folder;
    // The step's name depends on the kind of item, and an application counts as a link when
    // isUrl() accepts its uidOrUrl field.
    const msg::Key name = folder                             ? editnames::kCreateFolder
                          : creation::isUrl(fields.uidOrUrl) ? editnames::kCreateUrl
                                                             : editnames::kCreateShortcut;
    return runEdit<creation::CreatedItem>(name, [&](FolderState &state) {
        // An empty catalogue is passed as a null pointer, so the creation code is told that there
        // are no entities to work with.
        creation::CreationContext context{m_document, state, m_scanner, m_hidden,
                                          m_dtd.isEmpty() ? nullptr : &m_dtd};
        return folder ? creation::createFolder(context, fields)
                      : creation::createApplication(context, fields);
    });
}

Result<changing::EditOutcome> Session::deleteTiles(int index, const QVector<SelectionEntry> &multi)
{
    return runEdit<changing::EditOutcome>(editnames::kDelete, [&](FolderState &state) {
        // The edit gets the catalogue as well as the menu; language lines it changes are found by
        // recordSince() and come back with the same undo.
        return changing::deleteElements(m_document, state, index, multi,
                                        m_dtd.isEmpty() ? nullptr : &m_dtd);
    });
}

Result<changing::EditOutcome> Session::move(int index, int target,
                                            const QVector<SelectionEntry> &multi)
{
    return runEdit<changing::EditOutcome>(editnames::kMove, [&](FolderState &state) {
        return changing::moveElements(m_document, state, index, target, multi);
    });
}

Result<changing::ReorderOutcome> Session::reorderByKey(int index, gridlayout::NavKey key,
                                                       int perRow)
{
    return runEdit<changing::ReorderOutcome>(editnames::kReorder, [&](FolderState &state) {
        return changing::reorderByKey(m_document, state, index, key, perRow);
    });
}

Result<changing::ReorderOutcome> Session::dragReorder(int from, int to)
{
    return runEdit<changing::ReorderOutcome>(editnames::kReorder, [&](FolderState &state) {
        return changing::dragReorder(m_document, state, from, to);
    });
}

// Renames a tile and, when the rename taught the program a name, saves that name too. The two
// results are separate: a name list that cannot be written is reported in namesSaved and does not
// fail the rename.
Result<RenamedTile> Session::rename(int index, const changing::RenameRequest &request,
                                    const QString &caption)
{
    const FolderState shown = shownFolder();
    if (index < 0 || index >= shown.tiles.size())
        return Result<RenamedTile>::failure(Message(msg::EditNoTile));
    QString shownCaption = caption;
    // Without a caption from the caller, the one the tile shows is built here, before the edit
    // changes the text it comes from.
    if (shownCaption.isEmpty()) {
        const TileBuilder builder(m_document, m_names, m_scanner, nullptr, &m_dtd);
        shownCaption = builder.buildTile(index, shown.tiles[index]).caption;
    }
    const NameResolver resolver(m_names, m_document.dialect(), &m_dtd);
    // renameElement() gets the name database itself and may add to it, so the lines must be copied
    // beforehand to tell the learned ones apart.
    const QStringList namesBefore = m_names.uidLines();
    auto renamed = runEdit<changing::RenameOutcome>(editnames::kRename, [&](FolderState &state) {
        return changing::renameElement(m_document, state, index, request, shownCaption, &resolver,
                                       &m_names);
    });
    if (!renamed)
        return Result<RenamedTile>::failure(renamed.status());
    RenamedTile result{renamed.value(), Status::success()};
    // Learned names are not part of the edit: undo leaves uids.txt as it is.
    if (result.outcome.learnedUid) {
        // Merged into uids.txt as it is now, not written from this copy.
        const QStringList withLearned = m_names.uidLines();
        // The old lines go back first, so that addUidLines() does the adding. Learned lines stand
        // at the end: with 100 lines before and 101 after, mid(100) is the new one.
        m_names.setUidLines(namesBefore);
        result.namesSaved = m_names.addUidLines(withLearned.mid(namesBefore.size()));
        // Not written: the tiles still show the name for this run.
        if (!result.namesSaved)
            m_names.setUidLines(withLearned);
        announce(SessionChange::NameLists);
    }
    return result;
}

Result<changing::RenameOutcome> Session::renameWithEntities(int index,
                                                            const changing::EntityRename &rename)
{
    // The rename window's sequence, so that both check the same and leave
    // one step: the Apply of the identifiers and texts, then the names.
    const Announcing announcing(*this);
    const FolderState shown = shownFolder();
    if (index < 0 || index >= shown.tiles.size())
        return Result<changing::RenameOutcome>::failure(Message(msg::EditNoTile));
    const changing::RenameSetup setup =
        changing::prepareRename(m_document, shown, index, QString());
    // Taken before anything is applied; its history position is the point to return to on failure
    // and to join from on success.
    EntityRenameSnapshot snapshot = beginEntityRename({setup.shortId, setup.longId, setup.titleId});
    EntityNamesRequest request;
    request.isFolder = setup.isFolder;
    request.identifiers = {rename.shortId, rename.longId,
                           setup.isFolder ? rename.titleId : QString()};
    request.groups = {{rename.language, true, rename.shortText, rename.longText, rename.titleText}};
    // The window's checks before its Apply; what the window would ask about
    // (a language's text left empty) is refused here, as nobody can answer.
    if (rename.language < 0 || rename.language >= m_dtd.size())
        return Result<changing::RenameOutcome>::failure(
            m_dtd.isEmpty() ? Message(msg::EditNoLanguages)
                            : Message(msg::DtdNoLanguage, rename.language));
    // Only the first of the three groups is used, since this call changes the texts of a single
    // language.
    const renaming::GroupFields groups[3] = {
        {rename.language >= 0, rename.shortText, rename.longText, rename.titleText}, {}, {}};
    const renaming::RenameFieldsCheck check = renaming::checkRenameFields(
        rename.shortId, rename.longId, rename.titleId, groups, setup.isFolder);
    if (check.problem == renaming::RenameFieldsCheck::Problem::BlankIdentifier)
        return Result<changing::RenameOutcome>::failure(Message(msg::EditIdentifiersIncomplete));
    if (check.problem != renaming::RenameFieldsCheck::Problem::None)
        return Result<changing::RenameOutcome>::failure(
            Message(msg::DtdGroupIncomplete,
                    DtdCatalog::languageDisplayName(m_dtd.language(rename.language).number)));
    if (Status applied = applyEntityNames(snapshot, request); !applied)
        return Result<changing::RenameOutcome>::failure(applied);
    // Makes an entity reference: " name " becomes "&name;". A blank identifier stays empty instead
    // of turning into "&;".
    auto reference = [](const QString &id) {
        const QString trimmed = text::trimmed(id);
        return trimmed.isEmpty() ? QString() : QLatin1Char('&') + trimmed + QLatin1Char(';');
    };
    const changing::RenameRequest names{reference(rename.shortId), reference(rename.longId),
                                        setup.isFolder ? reference(rename.titleId) : QString(),
                                        false};
    // this-> is needed, because the parameter rename hides the method of that name.
    auto renamed = this->rename(index, names);
    // The entity step may already be in the history, so it is undone and dropped; otherwise a
    // failed rename would leave changed texts behind.
    if (!renamed) {
        (void)undoBackTo(snapshot.historyPosition);
        return Result<changing::RenameOutcome>::failure(renamed.status());
    }
    // Joins the entity step and the rename into one, so a single undo takes both back.
    finishEntityRename(snapshot.historyPosition);
    return renamed.value().outcome;
}

Status Session::setEntityText(int language, const QString &identifier, const QString &text)
{
    auto done = runEdit<Outcome>(editnames::kEntityTexts, [&](FolderState &) -> Result<Outcome> {
        // A failed result makes runEdit() roll back, so an error here leaves no step in the
        // history.
        if (Status s = m_dtd.setEntity(language, identifier, text); !s)
            return Result<Outcome>::failure(s);
        return Outcome::Changed;
    });
    return done.status();
}

Result<Outcome> Session::hideUid(const QString &uid, bool everywhere, HiddenUidList::Kind dialect)
{
    return runEdit<Outcome>(editnames::kHiddenUids, [&](FolderState &) {
        const Result<Outcome> inserted = m_hidden.hideUid(uid, everywhere, dialect);
        // An Unchanged result leaves the flag alone, so hiding a UID that was already hidden does
        // not make the list look edited.
        if (inserted && inserted.value() == Outcome::Changed) {
            m_hidden.setChanged(true); // saving writes the file then
            m_scanner.setHiddenText(m_hidden.text());
        }
        return inserted;
    });
}

Result<Outcome> Session::unhideUid(const QString &uid)
{
    return runEdit<Outcome>(editnames::kHiddenUids, [&](FolderState &) {
        const Result<Outcome> deleted = m_hidden.unhideUid(uid);
        if (deleted && deleted.value() == Outcome::Changed) {
            m_hidden.setChanged(true); // saving writes the file then
            m_scanner.setHiddenText(m_hidden.text());
        }
        return deleted;
    });
}

Result<Outcome> Session::applyText(const QString &workingText)
{
    // Without a value the text changes nothing or cannot be taken over, and the call ends before a
    // step is started.
    const auto applied = textpane::applyText(workingText, m_fixedDialect);
    if (!applied)
        return Outcome::Unchanged;
    return runEdit<Outcome>(editnames::kTextApply, [&](FolderState &state) -> Result<Outcome> {
        // The dialect is set only if applyText() returned one; otherwise the document keeps its
        // own.
        if (applied->dialect)
            m_document.setMatrixDialect(*applied->dialect == MenuDialect::Matrix);
        m_document.setText(applied->text);
        // Every stored position may be wrong now: the root is shown afresh.
        m_scanner.resetScan(true);
        const ScanOutcome outcome = m_navigation.showRoot(m_document);
        // runEdit() rescans from this state, so it must be rebuilt from the new text; the
        // positions from before the edit would cut into unrelated text.
        state = FolderState::of(m_scanner, outcome.overflow);
        return Outcome::Changed;
    });
}

// ---- Item properties ---------------------------------------------------------------

Result<properties::Hiding> Session::clickHidingBox(const properties::Facts &facts,
                                                   const QString &tag, HidingBox box, bool checked,
                                                   bool everywhereChecked)
{
    return runEdit<properties::Hiding>(
        editnames::kHiding, [&](FolderState &) -> Result<properties::Hiding> {
            auto done =
                box == HidingBox::Hidden
                    ? properties::clickHidden(facts, tag, checked, everywhereChecked, m_hidden)
                    : properties::clickEverywhere(facts, tag, checked, m_hidden);
            if (done) {
                // A click marks the file changed even when the lists were as wanted.
                m_hidden.setChanged(true);
                m_scanner.setHiddenText(m_hidden.text());
            }
            return done;
        });
}

Result<changing::EditOutcome> Session::writeBackProperties(const properties::WriteBack &request)
{
    return runEdit<changing::EditOutcome>(editnames::kProperties, [&](FolderState &state) {
        // Menu, languages and folder state are all handed over, so the changes made by one
        // confirmation form one step.
        return properties::writeBack(m_document, state, request,
                                     m_dtd.isEmpty() ? nullptr : &m_dtd);
    });
}

Status Session::undoBackTo(int historyPosition)
{
    const Announcing announcing(*this);
    // Steps are undone one at a time from the top. If one refuses, for instance a barrier, the
    // loop ends there and the modified flag is brought up to date for the steps already undone.
    while (m_history.index() > historyPosition) {
        if (Status s = m_history.undo(); !s) {
            syncModified();
            return s;
        }
    }
    // The undone commands are dropped too, so redo cannot bring them back. This also forgets
    // commands that were waiting for redo above the position.
    if (!m_history.discardFrom(historyPosition))
        return Status::failure(Message(msg::SessionHistoryChanged));
    syncModified();
    return Status::success();
}

// Turns the steps since historyPosition into one named step. With fewer than two steps nothing
// changes and the call succeeds; a position above the current one is an error.
Status Session::combineSince(int historyPosition, msg::Key name)
{
    if (!m_history.combineFrom(historyPosition, name))
        return Status::failure(Message(msg::SessionHistoryChanged));
    syncModified();
    return Status::success();
}

// ---- The hidden-UID editor ----------------------------------------------------------

template<typename T, typename Change>
Result<T> Session::changeHidden(msg::Key name, Change &&change)
{
    // Shared frame of the hidden-list editor: it runs the change on m_hidden, and on any success
    // marks the list changed and gives the scanner the new text, so that the rescan in runEdit()
    // filters by it.
    return runEdit<T>(name, [&](FolderState &) -> Result<T> {
        Result<T> done = change(m_hidden);
        if (done) {
            m_hidden.setChanged(true);
            m_scanner.setHiddenText(m_hidden.text());
        }
        return done;
    });
}

Status Session::setHiddenText(const QString &text)
{
    // Without this test an identical text would still set the changed flag and so leave a step
    // that alters nothing visible.
    if (text == m_hidden.text())
        return Status::success();
    auto done =
        changeHidden<Outcome>(editnames::kHiddenList, [&](HiddenUidList &h) -> Result<Outcome> {
            h.setText(text);
            return Outcome::Changed;
        });
    return done.status();
}

Status Session::applyHiddenLists(const QString &list8, const std::optional<QString> &listA)
{
    using Key = HiddenUidList::ListKey;
    // Both lists are tidied before the comparison, because the tidied form is what gets stored. A
    // missing listA means that this list is left as it is.
    const QString tidy8 = HiddenUidList::tidyList(list8);
    const std::optional<QString> tidyA =
        listA ? std::optional(HiddenUidList::tidyList(*listA)) : std::nullopt;
    if (tidy8 == m_hidden.listText(Key::Key8) && (!tidyA || *tidyA == m_hidden.listText(Key::KeyA)))
        return Status::success();
    auto done =
        changeHidden<Outcome>(editnames::kHiddenList, [&](HiddenUidList &h) -> Result<Outcome> {
            if (Status s = h.replaceList(Key::Key8, tidy8); !s)
                return Result<Outcome>::failure(s);
            if (tidyA) {
                // If the second list is refused, the first has already been replaced; the failure
                // makes runEdit() put it back.
                if (Status s = h.replaceList(Key::KeyA, *tidyA); !s)
                    return Result<Outcome>::failure(s);
            }
            return Outcome::Changed;
        });
    return done.status();
}

Result<Outcome> Session::addHiddenUid(const QString &uid, HiddenUidList::ListKey key)
{
    return changeHidden<Outcome>(editnames::kHiddenList, [&](HiddenUidList &h) -> Result<Outcome> {
        const auto listed = h.listOf(uid);
        Outcome moved = Outcome::Unchanged;
        // A UID found in the other list is taken out there first, so adding it here moves it.
        // Should the insertion then fail, runEdit() restores the removed entry.
        if (listed && *listed != key) {
            auto removed = h.removeFrom(*listed, uid);
            if (!removed)
                return removed;
            moved = removed.value();
        }
        // Listed in both lists: taking it from the other one is the change,
        // though key's list already held it.
        auto inserted = h.insertInto(key, uid);
        if (inserted && moved == Outcome::Changed)
            return Outcome::Changed;
        return inserted;
    });
}

Result<Outcome> Session::removeHiddenUid(const QString &uid)
{
    return changeHidden<Outcome>(editnames::kHiddenList, [&](HiddenUidList &h) -> Result<Outcome> {
        Outcome any = Outcome::Unchanged;
        // Two passes, because a UID can stand in both lists; the result is Changed if either pass
        // removed something.
        for (int pass = 0; pass < 2; ++pass) {
            auto removed = h.unhideUid(uid);
            if (!removed)
                return removed;
            if (removed.value() == Outcome::Changed)
                any = Outcome::Changed;
        }
        return any;
    });
}

Status Session::loadHiddenTemplate(HiddenUidList::Kind kind)
{
    auto done =
        changeHidden<Outcome>(editnames::kHiddenTemplate, [&](HiddenUidList &h) -> Result<Outcome> {
            h.loadTemplate(kind);
            return Outcome::Changed;
        });
    return done.status();
}

// Replaces the hidden text by that of a file and makes this file the place saveInPlace() writes
// to. It is not an undoable step.
Status Session::useHiddenFile(const QString &path)
{
    const Announcing announcing(*this);
    announce(SessionChange::HiddenText);
    if (Status read = m_hidden.loadFile(path); !read)
        return read;
    m_hidden.setChanged(false);
    m_hiddenSaved = m_hidden.text();
    m_scanner.setHiddenText(m_hidden.text());
    m_hiddenTarget = path;
    // Existing records may hold the former hidden text, so they are dropped. The new history
    // counts as saved only if the menu has no unsaved edits.
    m_history.clear(!m_document.modified());
    // Rescans the same folder, since the new lists can hide or reveal tiles in it.
    showFolder(shownFolder());
    return Status::success();
}

// ---- Whole-document commands ---------------------------------------------------------

Result<QList<Message>> Session::newFile(const newfile::Request &request)
{
    const Announcing announcing(*this);
    announce(kEverySessionChange);
    // Must run before compose(): closing deals with the old document's temporary folder, and
    // compose() is then given that same folder. A failure does not stop the new file; its message
    // is put first in the result.
    const Status closed = close();
    const newfile::Composed composed =
        newfile::compose(request, m_temp ? m_temp->path() : QString());
    m_document.loadText(composed.text, composed.fileName, false);
    m_document.setMatrixDialect(composed.dialect == MenuDialect::Matrix);
    m_dtd.replaceLanguages(composed.languages);
    m_dtd.selectDefaultLanguage();
    const auto kind = composed.dialect == MenuDialect::Matrix ? HiddenUidList::Kind::Matrix
                                                              : HiddenUidList::Kind::Appshell;
    // A missing or unreadable list falls back to the template of the new menu's dialect, so the
    // hidden text never stays that of the old document.
    if (composed.hiddenPath.isEmpty() || !m_hidden.loadFile(composed.hiddenPath))
        m_hidden.loadTemplate(kind);
    m_hidden.setChanged(composed.writeHiddenList);
    m_hiddenSaved.reset();
    m_scanner.setHiddenText(m_hidden.text());
    showRoot();
    // Nothing of it is on disk yet: no state of the new history is saved.
    m_keptHidden.clear();
    // No position counts as saved, so syncModified() marks the new document as modified at once,
    // before any edit.
    m_history.clear(false);
    syncModified();
    QList<Message> messages = composed.messages;
    if (!closed)
        messages.prepend(closed.message());
    return messages;
}

namespace {

// The entries of a hidden-UID list of the user's that a conversion replaces
// by a template; -1 when the list is a template (nothing of the user's goes).
int replacedHiddenEntries(const HiddenUidList &hidden)
{
    if (hidden.text().isEmpty() || hidden.matchesTemplate())
        return -1;
    // A UID that stands in both lists is counted twice. A user's list without entries gives 0,
    // which differs from the -1 for a template.
    return int(hidden.listEntries(HiddenUidList::ListKey::Key8).size() +
               hidden.listEntries(HiddenUidList::ListKey::KeyA).size());
}

} // namespace

Result<conversion::Drops> Session::conversionDrops() const
{
    // A trial run: the document is converted, but only the list of losses is used, so nothing in
    // the session changes.
    auto converted = conversion::convert(m_document.text(), m_document.dialect());
    if (!converted)
        return Result<conversion::Drops>::failure(converted.status());
    conversion::Drops drops = converted.value().drops;
    drops.hiddenEntries = replacedHiddenEntries(m_hidden);
    drops.languages = m_dtd.size();
    return drops;
}

Result<Message> Session::convert(bool keepHiddenList)
{
    // Done before runEdit(), so a menu that cannot be converted leaves no trace in the history or
    // the session.
    auto converted = conversion::convert(m_document.text(), m_document.dialect());
    if (!converted)
        return Result<Message>::failure(converted.status());
    // Values of 0 and -1 both mean that there is nothing worth setting aside.
    const bool keep = keepHiddenList && replacedHiddenEntries(m_hidden) > 0;
    return runEdit<Message>(editnames::kConvert, [&](FolderState &state) -> Result<Message> {
        const conversion::Converted &c = converted.value();
        const bool matrix = c.dialect == MenuDialect::Matrix;
        // Must come before setText() below, which overwrites the user's list with the template.
        if (keep)
            m_keptHidden = m_hidden.text();
        m_document.setText(c.text);
        m_document.setMatrixDialect(matrix);
        m_document.setPath(conversion::convertedPath(m_document.path(), c.dialect));
        // The other dialect's names and hidden list: the old languages name
        // entities of the other phone family.
        m_dtd.clear();
        m_hidden.setText(HiddenUidList::templateText(matrix ? HiddenUidList::Kind::Matrix
                                                            : HiddenUidList::Kind::Appshell));
        // Positions from the old text are void after the conversion, so the scan starts over at
        // the root and state is rebuilt from it.
        m_scanner.resetScan(true);
        const ScanOutcome outcome = m_navigation.showRoot(m_document);
        state = FolderState::of(m_scanner, outcome.overflow);
        return c.message;
    });
}

QList<cleaning::Entry>
Session::scanForCleaning(const bool (&categories)[cleaning::kCategoryCount]) const
{
    // The scan uses the resolver through a pointer, so it has to live until scan() returns.
    const NameResolver resolver(m_names, m_document.dialect(), m_dtd.isEmpty() ? nullptr : &m_dtd);
    cleaning::ScanInput input;
    input.text = m_document.text();
    input.dialect = m_document.dialect();
    input.systemUids = m_names.systemUids();
    input.hiddenText = m_hidden.text();
    input.resolver = &resolver;
    std::copy(std::begin(categories), std::end(categories), input.categories);
    return cleaning::scan(input);
}

Result<cleaning::Deleted> Session::clean(const QList<cleaning::Entry> &chosen)
{
    auto deleted = cleaning::deleteEntries(m_document.text(), chosen);
    // A failure or an empty selection returns before runEdit(), so the shown folder stays where it
    // was. Otherwise the root is shown after cleaning.
    if (!deleted || deleted.value().count == 0)
        return deleted;
    return runEdit<cleaning::Deleted>(
        editnames::kClean, [&](FolderState &state) -> Result<cleaning::Deleted> {
            m_document.setText(deleted.value().text);
            m_scanner.resetScan(true);
            const ScanOutcome outcome = m_navigation.showRoot(m_document);
            state = FolderState::of(m_scanner, outcome.overflow);
            return deleted;
        });
}

fileinfo::Counts Session::fileInfo() const
{
    return fileinfo::count(m_document.text(), m_document.dialect());
}

EntityRenameSnapshot Session::beginEntityRename(const QStringList &identifiers) const
{
    EntityRenameSnapshot snapshot;
    snapshot.languages = renaming::takeSnapshot(m_dtd);
    // The list always gets three entries: value() gives an empty text for those the caller left
    // out, so later code can index 0 to 2.
    for (int k = 0; k < 3; ++k)
        snapshot.identifiers << text::trimmed(identifiers.value(k));
    snapshot.historyPosition = m_history.index();
    return snapshot;
}

// Applies the rename window's identifiers and texts as one step. It may be called repeatedly with
// the same snapshot, which remembers the identifiers reached so far.
Status Session::applyEntityNames(EntityRenameSnapshot &snapshot, const EntityNamesRequest &request)
{
    if (m_dtd.isEmpty())
        return Status::failure(Message(msg::EditNoLanguages));
    QStringList ids;
    for (int k = 0; k < 3; ++k)
        ids << text::trimmed(request.identifiers.value(k));
    renaming::GroupFields groups[3];
    for (int g = 0; g < 3 && g < request.groups.size(); ++g) {
        const EntityNamesRequest::Group &group = request.groups[g];
        groups[g] = {group.language >= 0, group.shortText, group.listText, group.titleText};
    }
    // Checked before runEdit(), so incomplete fields are refused without taking a snapshot or
    // rescanning the folder.
    if (Status s = renaming::checkEntityFields(ids, groups, request.isFolder); !s)
        return s;

    // Work is done on a copy; the snapshot takes it over only on success, since a failed edit is
    // rolled back and the old identifiers then still apply.
    QStringList applied = snapshot.identifiers;
    auto done = runEdit<Outcome>(editnames::kEntityTexts, [&](FolderState &) -> Result<Outcome> {
        for (int k = 0; k < 3; ++k) {
            const QString old = applied.value(k);
            // A blank field renames nothing and keeps the entity the item has.
            if (ids[k].isEmpty() || ids[k] == old)
                continue;
            // An item without an old identifier has no entity to rename; the new identifier is
            // only noted, and its text is set in the loop below.
            if (!old.isEmpty()) {
                if (Status s = m_dtd.renameEntity(old, ids[k]); !s)
                    return Result<Outcome>::failure(s);
            }
            applied[k] = ids[k];
        }
        for (const EntityNamesRequest::Group &group : request.groups) {
            if (!group.changed || group.language < 0 || group.language >= m_dtd.size())
                continue;
            const QString texts[3] = {group.shortText, group.listText, group.titleText};
            // The third text is the title, which only folders have, so other items stop after two.
            for (int k = 0; k < (request.isFolder ? 3 : 2); ++k) {
                if (Status s = m_dtd.setEntity(group.language, ids[k], texts[k]); !s)
                    return Result<Outcome>::failure(s);
            }
        }
        return Outcome::Changed;
    });
    if (!done)
        return done.status();
    // The next Apply renames from here: after A became B, a change to C has to rename B, as A no
    // longer exists.
    snapshot.identifiers = applied;
    return Status::success();
}

// Takes back what was applied since the window opened. First the steps are undone, then the
// languages are compared with the snapshot, and problems are collected so that one missing
// language does not keep the others from being restored.
Status Session::cancelEntityRename(const EntityRenameSnapshot &snapshot)
{
    const Announcing announcing(*this);
    announce(SessionChange::Languages);
    QList<Message> problems;
    while (m_history.index() > snapshot.historyPosition) {
        if (Status s = m_history.undo(); !s) {
            problems << s.message();
            break;
        }
    }
    for (const renaming::LanguageSnapshot &s : snapshot.languages) {
        const int index = m_dtd.indexOf(s.number);
        if (index < 0) {
            problems << Message(msg::SessionLanguageGoneText, s.number);
            continue;
        }
        // Lines are replaced only where they still differ after the undo, so untouched languages
        // are not marked modified.
        if (m_dtd.language(index).lines() != s.lines)
            m_dtd.replaceLines(index, s.lines);
    }
    // Refused only when the history went below the window's start meanwhile.
    if (problems.isEmpty() && !m_history.discardFrom(snapshot.historyPosition))
        problems << Message(msg::SessionHistoryChangedWhileOpen);
    syncModified();
    if (!problems.isEmpty())
        return Status::failure(joined(problems));
    return Status::success();
}

void Session::finishEntityRename(int historyPosition)
{
    // joinFrom() is false when no step was made, and then nothing is announced. Joining keeps a
    // clean state clean and a modified one modified, so syncModified() is not needed.
    if (m_history.joinFrom(historyPosition, editnames::kRenameWithEntities))
        announce(SessionChange::History);
}

// ---- The DTD languages ----------------------------------------------------------------

void Session::selectLanguage(int index)
{
    m_dtd.setCurrentLanguage(index);
}

// Chooses where a new language's file will go; nothing is created here. A menu stored on disk
// outside the temporary folder gets the file in its own DTD folder, any other menu in the scratch
// folder.
QString Session::newLanguagePath(const QString &number) const
{
    const QString menu = m_document.path();
    const QString scratch = m_temp ? m_temp->path() : QString();
    const QFileInfo menuFile(menu);
    const bool inTemp =
        !scratch.isEmpty() && menuFile.absoluteFilePath().startsWith(QDir(scratch).absolutePath());
    if (menuFile.isAbsolute() && menuFile.isFile() && !inTemp) {
        // If the search folder for a menu in /m is /m itself and no language is loaded, number 01
        // goes below /m/dtd/01.
        QString folder = DtdCatalog::dtdSearchFolder(menu);
        // A menu without languages gets a dtd folder beside it, as saving makes.
        if (m_dtd.isEmpty() && folder == menuFile.absolutePath())
            folder = QDir(folder).filePath(QStringLiteral("dtd"));
        return QDir(QDir(folder).filePath(number))
            .filePath(DtdCatalog::dtdFileName(m_document.dialect()));
    }
    return QDir(QDir(scratch).filePath(number)).filePath(DtdCatalog::kScratchName);
}

Result<int> Session::addNewLanguage(const QString &answer)
{
    auto number = m_dtd.checkNewLanguageNumber(answer);
    if (!number)
        return Result<int>::failure(number.status());
    // An accepted answer can still hold no number. That is no error, but nothing is added, and -1
    // tells the caller so.
    if (number.value().isEmpty())
        return -1;
    return runEdit<int>(editnames::kNewLanguage, [&](FolderState &) -> Result<int> {
        // The language is added in memory only, so undo can take it away without touching the
        // disk; the path says where a later save puts it.
        if (Status s = m_dtd.addLanguageInMemory(number.value(), newLanguagePath(number.value()));
            !s)
            return Result<int>::failure(s);
        return m_dtd.size() - 1;
    });
}

Result<int> Session::addLanguageFile(const QString &answer, const QString &file)
{
    auto number = m_dtd.checkNewLanguageNumber(answer);
    if (!number)
        return Result<int>::failure(number.status());
    if (number.value().isEmpty())
        return -1;
    return runEdit<int>(editnames::kAddLanguageFile, [&](FolderState &) -> Result<int> {
        // The content comes from file, but the language gets a path of its own, so a later save
        // does not write to the file it was read from.
        if (Status s = m_dtd.addLanguageRead(number.value(), file, newLanguagePath(number.value()));
            !s)
            return Result<int>::failure(s);
        return m_dtd.size() - 1;
    });
}

Status Session::setLanguageLines(int index, const QStringList &lines)
{
    if (index < 0 || index >= m_dtd.size())
        return Status::failure(Message(msg::SessionNoDtdLanguage, index));
    auto done = runEdit<Outcome>(editnames::kLanguageText, [&](FolderState &) -> Result<Outcome> {
        m_dtd.replaceLines(index, lines);
        return Outcome::Changed;
    });
    return done.status();
}

Result<languagelist::Removal> Session::removeLanguage(int index, bool deleteFile)
{
    if (index < 0 || index >= m_dtd.size())
        return Result<languagelist::Removal>::failure(Message(msg::SessionNoDtdLanguage, index));
    // The path and the program's own folders are read now, because the edit below alters the list
    // they are derived from.
    const QString path = m_dtd.language(index).path;
    const QStringList own = languagelist::ownFolders(m_document.path(), m_dtd);
    return runEdit<languagelist::Removal>(
        editnames::kRemoveLanguage, [&](FolderState &) -> Result<languagelist::Removal> {
            languagelist::Removal removal;
            if (deleteFile) {
                // A file outside those folders is never put on the deletion list. The language
                // still goes, and the caller learns from fileProblem why its file stays.
                if (!languagelist::isOwnFile(path, own))
                    removal.fileProblem = Message(msg::DtdFileOutside, path);
                else if (!m_filesToDelete.contains(path))
                    m_filesToDelete << path;
            }
            // The file itself is deleted only by the next save. Until then undo brings back both
            // the language and the former deletion list.
            m_dtd.moveLastInto(index);
            return removal;
        });
}

Status Session::forceSaveLanguage(int index, const QStringList &lines)
{
    if (index < 0 || index >= m_dtd.size())
        return Status::failure(Message(msg::SessionNoDtdLanguage, index));
    Status written;
    auto done = runEdit<Outcome>(editnames::kForcedSave, [&](FolderState &) -> Result<Outcome> {
        m_dtd.replaceLines(index, lines);
        // The write result is kept outside the edit: even when writing fails, the new lines stay
        // as an undoable step and the error is returned at the end.
        written = m_dtd.saveLanguage(index);
        return Outcome::Changed;
    });
    if (!done)
        return done.status();
    // The file now holds what no saved state of the history has.
    m_history.forgetClean();
    // With the clean mark gone, the document counts as modified until the next full save, even if
    // the user undoes back to where it was last saved.
    syncModified();
    return written;
}

void Session::recordBarrier(msg::Key reason)
{
    // pushBarrier() keeps a clean history clean, so the modified flag does not need an update
    // here, only the views of the history do.
    m_history.pushBarrier(std::make_unique<BarrierCommand>(reason));
    announce(SessionChange::History);
}

// ---- The name lists -------------------------------------------------------------------

Result<QList<NameProposal>> Session::learnNames(const QList<NameProposal> &chosen, bool matrix)
{
    // The leading :: calls the free function instead of this method. The change is announced
    // whatever the result, as some names may have been taken over before a failure.
    auto learned = ::learnNames(m_names, chosen, matrix);
    announce(SessionChange::NameLists);
    return learned;
}

Status Session::applyNameListEdit(const QStringList &shown, const QStringList &edited)
{
    const Status s = m_names.applyUidListEdit(shown, edited);
    announce(SessionChange::NameLists);
    return s;
}

Status Session::reloadNameList()
{
    const Status s = m_names.reloadUidLines();
    announce(SessionChange::NameLists);
    return s;
}

Status Session::takeSynchronisedNames()
{
    const Announcing announcing(*this);
    const Status s = m_names.reloadUidLines();
    // The barrier is recorded whether or not the list could be read again, so undo stops here in
    // both cases.
    recordBarrier(editnames::kSynchronised);
    announce(SessionChange::NameLists);
    return s;
}

// ---- For the editor's windows --------------------------------------------------------

Status Session::setUidLines(const QStringList &lines, bool save)
{
    // Without save the lines are replaced in memory for this run, and uids.txt is not written.
    if (!save) {
        m_names.setUidLines(lines);
        announce(SessionChange::NameLists);
        return Status::success();
    }
    // What differs from the list as the session holds it is the user's
    // edit: applied to the file as it is now, under the list's lock, so a
    // line another process wrote meanwhile stays.
    return applyNameListEdit(m_names.uidLines(), lines);
}

Status Session::saveHiddenUidFile(const QString &path)
{
    const Status s = saving::saveHiddenUidFile(m_hidden, path);
    // Only a successful write makes this text the known file content; after a failure the earlier
    // one still counts.
    if (s)
        m_hiddenSaved = m_hidden.text();
    announce(SessionChange::HiddenText);
    return s;
}

// ---- Undo and redo ----------------------------------------------------------------

Status Session::undo()
{
    const Announcing announcing(*this);
    // The modified flag is brought up to date after a failure as well; the position has not moved
    // then, so the flag keeps its meaning.
    const Status s = m_history.undo();
    syncModified();
    return s;
}

Status Session::redo()
{
    const Announcing announcing(*this);
    const Status s = m_history.redo();
    syncModified();
    return s;
}
