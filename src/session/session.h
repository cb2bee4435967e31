// The open menu document and everything tied to it (dialect, name lists,
// hidden-UID text, DTD languages, scanner and shown folder, settings), and
// the one place where opening, saving and every edit are sequenced. Each
// edit is an undoable command that records what it replaced, so undo puts
// the menu text, the hidden-UID text and the DTD languages back together
// (on disk too where the edit wrote a language file at once). The editor's
// windows and quillon-cli both drive a Session.
#pragma once

#include "base/result.h"
#include "document/appnamedatabase.h"
#include "document/commentnames.h"
#include "document/hiddenuidlist.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "edits/changing.h"
#include "edits/creation.h"
#include "edits/properties.h"
#include "edits/rangeupdate.h"
#include "grid/foldernavigation.h"
#include "grid/gridlayout.h"
#include "localisation/dtdcatalog.h"
#include "localisation/languagelist.h"
#include "localisation/renaming.h"
#include "mif/phoneicons.h"
#include "persistence/opening.h"
#include "persistence/saving.h"
#include "persistence/settingsfile.h"
#include "persistence/startup.h"
#include "session/edithistory.h"
#include "session/sessionannouncer.h"
#include "wholedocument/cleaning.h"
#include "wholedocument/conversion.h"
#include "wholedocument/fileinfo.h"
#include "wholedocument/newfile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class InstanceTempFolder;
class LanguagePack;

// What an opening did, for the window and the command line alike.
struct OpenReport
{
    // Failure: nothing was replaced; status.error() is the message.
    Status status;
    // The opening's own findings: target and route, history paths, the path
    // box text, the open-window offer, the hidden-UID editor request.
    opening::OpenResult opened;
    // A menu document was loaded (and its root scanned).
    bool menuOpened = false;
    // The DTD languages: a failed load keeps the menu open but is reported
    // here (the languages read before the failure stay).
    Status languages;
    QStringList languageNumbers;
    // The root scan of the opened menu.
    ScanOutcome scan;
    // Everything to show the user, in order (the opening's messages, then a
    // failed language load).
    QList<Message> messages;
};

// What a plain rename did, with the outcome of teaching uids.txt a name
// (the list is optional: a failed write does not undo the rename).
struct RenamedTile
{
    changing::RenameOutcome outcome;
    Status namesSaved;
};

// The rename window's extended face between opening and closing: every
// language as it was when the window opened (what Cancel writes back), the
// identifiers applied so far, and where the history stood.
struct EntityRenameSnapshot
{
    QList<renaming::LanguageSnapshot> languages;
    // Short, list and title identifier as last applied (the item's own at first).
    QStringList identifiers;
    int historyPosition = 0;
};

// One Apply of the extended face.
struct EntityNamesRequest
{
    struct Group
    {
        int language = -1; // catalogue index; -1: the group shows no language
        bool changed = false;
        QString shortText, listText, titleText;
    };
    // Wanted short, list and title identifiers (title empty for items).
    QStringList identifiers;
    // Up to three groups, in the window's order.
    QList<Group> groups;
    bool isFolder = false;
};

class Session
{
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // ---- What the session holds ------------------------------------------
    const MenuDocument &document() const { return m_document; }
    const HiddenUidList &hidden() const { return m_hidden; }
    // Read-only, like everything the session owns: each change of it is a
    // session command below.
    const DtdCatalog &dtd() const { return m_dtd; }
    const MenuScanner &scanner() const { return m_scanner; }
    const AppNameDatabase &names() const { return m_names; }
    const Settings &settings() const { return m_settings; }
    const EditHistory &history() const { return m_history; }
    // Announces every change of the above once its command is done (views
    // connect to it and redraw from the session).
    const SessionAnnouncer &announcer() const { return m_announcer; }
    // Phone paths of the MIF packs chosen for menu items (Resource\apps\a.mif),
    // staged under the temporary folder; every save writes them with the menu.
    // They belong to the open document: opening another one, a new file or
    // closing drops them (with the temporary folder that held them).
    const QStringList &mifList() const { return m_mifList; }
    // Adds entry unless an entry already names the file mifFileName (the
    // last part of the entry, letter case ignored).
    void addMifListEntry(const QString &entry, const QString &mifFileName);
    // The MIFs the open document's phone icons come from (its firmware
    // folder or zip, the staged packs), each read once: a new object for
    // every document, so nothing read for one shows in another.
    std::shared_ptr<const PhoneIconFiles> phoneIcons() const { return m_phoneIcons; }

    // ---- Set-up ---------------------------------------------------------
    // The settings (DTD lookup options follow them).
    void applySettings(const Settings &settings);
    // Loads the name lists of a data folder (see AppNameDatabase::load);
    // the scanner takes the system UIDs from them.
    void loadNames(const QString &dataFolder, const QString &starterFolder = {},
                   bool writeMissing = true);
    // The editor's start: the data folder prepared and its name lists loaded.
    StartupReport prepareDataFolder(const QString &dataFolder, InstanceTempFolder &temp,
                                    const StarterDefaults &defaults);
    // The grid's filter boxes ("Скрывать сист. иконки", "Не отображать скрытые");
    // the caller shows the folder again (refresh()).
    void setScanFilters(bool hideSystem, bool hideHidden);
    // The editor's temporary folder: zip imports and new languages go there,
    // and closing empties it. Not owned; null for none.
    void setTempFolder(InstanceTempFolder *temp);
    // Interface strings of the opening's messages; the built-in ones when null.
    void setStrings(const LanguagePack *strings) { m_strings = strings; }
    // "Переопределить вручную": the dialect is kept, not detected.
    void setFixedDialect(bool fixed) { m_fixedDialect = fixed; }
    void selectDialect(bool matrix) { m_document.setMatrixDialect(matrix); }

    // ---- Open, save, close ---------------------------------------------
    // Opening replaces the menu (or the hidden-UID text) without asking:
    // the caller asks about hasUnsavedWork() first when the target's
    // replacesMenu() or replacesHiddenText() says so. Clears the history.
    // A caller that only saves or reads the files asks for no view: the root
    // is then not scanned, and an unedited menu keeps its loaded bytes
    // (nothing is decoded).
    enum class View { Root, None };
    [[nodiscard]] OpenReport open(const QString &path);
    [[nodiscard]] OpenReport open(const opening::OpenTarget &target, View view = View::Root);

    // Everything a save would write: the menu and its languages (every
    // edit is in the history), hidden-UID edits, staged packs, language
    // files to delete.
    bool hasUnsavedWork() const;

    // The three forms, with every DTD language and the staged MIF packs.
    // A successful save marks the history clean.
    [[nodiscard]] saving::SaveReport save(saving::SaveForm form, const QString &target,
                                          const QString &hiddenUidPath = {});
    // The form the settings choose.
    [[nodiscard]] saving::SaveReport save(const QString &target, const QString &hiddenUidPath = {});
    // The menu written back to its own file, with the changed DTD languages
    // and a changed hidden-UID file (where it was found, else beside the
    // menu): what the command line's edit commands do.
    [[nodiscard]] Status saveInPlace();
    // The changed languages alone written to their files, and the files of
    // removed languages deleted: what the command line's language commands do.
    [[nodiscard]] Status saveLanguagesInPlace();
    // Where saveInPlace writes the hidden-UID file.
    QString hiddenUidTarget() const;

    // Empties the document, the languages and the temporary folder's
    // contents; clears the history.
    [[nodiscard]] Status close();

    // A new document from the wizard's choices: the current one is closed
    // (the caller asks about unsaved work first), the template with its
    // languages and hidden-UID text takes its place under the bare file name,
    // and it counts as modified. The messages of the composition come back.
    [[nodiscard]] Result<QList<Message>> newFile(const newfile::Request &request);

    // ---- Whole-document commands (each one undoable command) -------------
    // The menu rewritten in the other dialect, under the other dialect's
    // file name, with the other dialect's hidden-UID template and no DTD
    // languages. The message to show comes back. keepHiddenList: a list
    // that held entries is kept, and every later save writes it as
    // 101F8847.old.txt beside the hidden-UID file.
    [[nodiscard]] Result<Message> convert(bool keepHiddenList = false);
    // What convert() would drop, counted without changing anything; the
    // refusal convert() would give when the menu cannot be converted.
    Result<conversion::Drops> conversionDrops() const;
    // The list a conversion replaced and keeps for the next save; empty: none.
    const QString &keptHiddenList() const { return m_keptHidden; }
    // The cleaning scan of the menu text with the session's name lists,
    // system UIDs and hidden-UID text; categories: which to scan.
    QList<cleaning::Entry>
    scanForCleaning(const bool (&categories)[cleaning::kCategoryCount]) const;
    // Deletes chosen entries of the last scan; the root is shown afterwards.
    // Nothing chosen changes nothing and adds no command.
    [[nodiscard]] Result<cleaning::Deleted> clean(const QList<cleaning::Entry> &chosen);
    fileinfo::Counts fileInfo() const;

    // ---- The shown folder ----------------------------------------------
    ScanOutcome showRoot();
    // The root, then the folder tiles of path in turn; fails when the menu
    // has no root or an index is no folder.
    [[nodiscard]] Result<ScanOutcome> enterFolder(const QList<int> &path);
    // "В корень": the root from the stored ranges, the stack cleared.
    ScanOutcome toRoot();
    // The shown folder scanned again (after the scan options changed).
    ScanOutcome refresh();
    // Enters folder tile index of the shown folder.
    [[nodiscard]] Result<ScanOutcome> openFolder(int index);
    // selectIndex: the tile to select afterwards (the folder left).
    [[nodiscard]] Result<ScanOutcome> goUp(int *selectIndex = nullptr);
    FolderState shownFolder() const { return FolderState::of(m_scanner, m_overflowed); }
    // The position a move into the folder at path (tile indexes from the
    // root; empty for the root) targets: just after its closing tag. The
    // shown folder stays.
    [[nodiscard]] Result<int> moveTargetOf(const QList<int> &path) const;
    // Tiles per grid row as the settings choose them.
    int iconsPerRow() const;

    // ---- Edits on the shown folder (each one undoable command) -----------
    [[nodiscard]] Result<creation::CreatedItem> create(const creation::NewItemFields &fields);
    [[nodiscard]] Result<changing::EditOutcome>
    deleteTiles(int index, const QVector<SelectionEntry> &multi = {});
    [[nodiscard]] Result<changing::EditOutcome> move(int index, int target,
                                                     const QVector<SelectionEntry> &multi = {});
    [[nodiscard]] Result<changing::ReorderOutcome> reorderByKey(int index, gridlayout::NavKey key,
                                                                int perRow);
    [[nodiscard]] Result<changing::ReorderOutcome> dragReorder(int from, int to);
    // Plain names. caption: the tile's caption as shown (built when empty).
    [[nodiscard]] Result<RenamedTile> rename(int index, const changing::RenameRequest &request,
                                             const QString &caption = {});
    // Plain names and entity texts in one language, one undoable command;
    // the same checks and sequence as the rename window's Apply and close.
    [[nodiscard]] Result<changing::RenameOutcome>
    renameWithEntities(int index, const changing::EntityRename &rename);

    // One entity's text in one language (declared when the language lacks
    // it); in memory, like every language edit: saving writes it.
    [[nodiscard]] Status setEntityText(int language, const QString &identifier,
                                       const QString &text);

    // The hidden-UID lists: a UID listed (in the lists of dialect, or in
    // every list) or taken out. False when the lists already were so:
    // nothing changes.
    [[nodiscard]] Result<Outcome> hideUid(const QString &uid, bool everywhere,
                                          HiddenUidList::Kind dialect);
    [[nodiscard]] Result<Outcome> unhideUid(const QString &uid);

    // The text pane's Apply: the hand-edited working text (CR LF) replaces
    // the menu text, the dialect follows it unless fixed by hand, and the
    // root is shown. False when the pane is empty: nothing changes.
    [[nodiscard]] Result<Outcome> applyText(const QString &workingText);

    // The rename window's extended face: begin on opening, apply on each
    // Apply, cancel on Cancel. identifiers: the item's short, list and title
    // identifiers as it has them.
    EntityRenameSnapshot beginEntityRename(const QStringList &identifiers) const;
    // Checks the fields, renames the changed identifiers in every language
    // and sets the changed groups' texts, in memory (saving writes them).
    // The first failure stops it: nothing of this Apply stays and the
    // message comes back; the snapshot keeps its identifiers.
    [[nodiscard]] Status applyEntityNames(EntityRenameSnapshot &snapshot,
                                          const EntityNamesRequest &request);
    // Undoes every command since the snapshot (in memory; a file written by
    // a forced save keeps its bytes until the next save), then puts back
    // from the snapshot any language still differing. The commands leave
    // the history (they cannot be redone).
    [[nodiscard]] Status cancelEntityRename(const EntityRenameSnapshot &snapshot);
    // The window closed: its Applies and the rename of the menu's names
    // that followed become one undoable step (one extended rename, one step).
    // historyPosition: where the history stood when the window opened.
    void finishEntityRename(int historyPosition);

    // ---- Item properties ------------------------------------------------
    // A click on a hiding box of the properties dialog: the hidden-UID lists
    // change at once (one undoable command when they do); the tag copy and
    // the boxes' states come back for the dialog.
    enum class HidingBox { Hidden, Everywhere };
    [[nodiscard]] Result<properties::Hiding> clickHidingBox(const properties::Facts &facts,
                                                            const QString &tag, HidingBox box,
                                                            bool checked, bool everywhereChecked);
    // The dialog's closing: its tag copy written back.
    [[nodiscard]] Result<changing::EditOutcome>
    writeBackProperties(const properties::WriteBack &request);
    // Where the history stood when a dialog opened; its Cancel undoes the
    // commands done since and forgets them.
    [[nodiscard]] Status undoBackTo(int historyPosition);
    // The commands done since historyPosition (a dialog's hiding clicks and
    // its write-back) become one undo step named name.
    [[nodiscard]] Status combineSince(int historyPosition, msg::Key name);

    // ---- The hidden-UID editor --------------------------------------------
    // Each change of the lists is one undoable command and sets the changed
    // flag; nothing is recorded when the text stays as it was.
    [[nodiscard]] Status setHiddenText(const QString &text);
    // The raw list memos applied (tidied first); listA only in the matrix layout.
    [[nodiscard]] Status applyHiddenLists(const QString &list8,
                                          const std::optional<QString> &listA);
    // Adds uid to key's list, taking it from the other list first.
    [[nodiscard]] Result<Outcome> addHiddenUid(const QString &uid, HiddenUidList::ListKey key);
    // Removes uid from both lists.
    [[nodiscard]] Result<Outcome> removeHiddenUid(const QString &uid);
    [[nodiscard]] Status loadHiddenTemplate(HiddenUidList::Kind kind);
    // A hidden-UID file named by the user stands in for the one opening
    // found: read now, written by saveInPlace. Not an edit.
    [[nodiscard]] Status useHiddenFile(const QString &path);
    // ---- For the editor's windows --------------------------------------
    // The scanner takes the system UIDs of the name lists as they are now
    // (after the start-up loaded them into names()).
    void refreshSystemUids();
    // The last scan of the shown folder, by whatever step made it (its
    // overflow is what the grid reports).
    const ScanOutcome &lastScan() const { return m_lastScan; }
    bool canGoUp() const { return !m_scanner.folderStack().isEmpty(); }
    // The application name list (uids.txt) as the settings window leaves
    // it (a list it merged itself); with save, what differs from the
    // session's list is merged into the file under its lock. Not an edit
    // of the document: the history stays as it is.
    [[nodiscard]] Status setUidLines(const QStringList &lines, bool save);
    // The hidden-UID text written where the user chose after a save.
    [[nodiscard]] Status saveHiddenUidFile(const QString &path);

    // ---- The DTD languages ------------------------------------------------
    // Every change is one undoable command in memory; saving writes it (a
    // new language into the phone's language folder, beside the others).
    // The language the rename window shows: a view choice, not an edit.
    void selectLanguage(int index);
    // The language list's and the rename window's "New": the typed number
    // checked, a language with the generated header added. -1: the answer
    // was empty and nothing changed.
    [[nodiscard]] Result<int> addNewLanguage(const QString &answer);
    // "Add": the chosen file read now and added as a language under the
    // typed number.
    [[nodiscard]] Result<int> addLanguageFile(const QString &answer, const QString &file);
    // The language list's "Сохранить": the language's text replaced.
    [[nodiscard]] Status setLanguageLines(int index, const QStringList &lines);
    // "Remove": the language leaves the list (the last one takes its place).
    // deleteFile: its file is deleted by the next save, when it lies in the
    // document's language folders (else fileProblem says why not).
    [[nodiscard]] Result<languagelist::Removal> removeLanguage(int index, bool deleteFile);
    // "сохранить принудительно": the language's text replaced and written
    // to its file now, as the name says. Undo puts the text back in memory
    // and leaves the file (the next save writes it); the document counts as
    // changed then. A failed write keeps the text in memory and says so.
    [[nodiscard]] Status forceSaveLanguage(int index, const QStringList &lines);

    // A change the history cannot take back (a synchronisation that rewrote
    // uids.txt): undo stops there and says why.
    void recordBarrier(msg::Key reason);

    // ---- The name lists ---------------------------------------------------
    // Each reads, merges and writes uids.txt under the data folder's lock,
    // so a line learned meanwhile (here or by another process) stays.
    // Names the menu's comments give, learned (see learnNames).
    [[nodiscard]] Result<QList<NameProposal>> learnNames(const QList<NameProposal> &chosen,
                                                         bool matrix);
    // The settings window's memo: what the user changed from shown to edited.
    [[nodiscard]] Status applyNameListEdit(const QStringList &shown, const QStringList &edited);
    // The list read again from uids.txt (another writer changed it).
    [[nodiscard]] Status reloadNameList();
    // A synchronisation wrote uids.txt: the list is read again, and the
    // history gets a barrier.
    [[nodiscard]] Status takeSynchronisedNames();

    // ---- Undo and redo -------------------------------------------------
    // The shown folder becomes the one the edit was made in.
    [[nodiscard]] Status undo();
    [[nodiscard]] Status redo();

private:
    // Collects what the commands inside it change and announces it once,
    // when the outermost one ends.
    class Announcing;
    friend class Announcing;
    // Notes a change: announced at once outside a command, else when the
    // outermost command ends.
    void announce(SessionChanges what);

    struct Snapshot;
    struct LanguageChange;
    struct EditRecord;
    class RecordedEdit;
    friend class RecordedEdit;

    Snapshot takeSnapshot() const;
    EditRecord recordSince(const Snapshot &before, msg::Key name) const;
    // Puts the texts of one side of a record in place (languages first: they
    // may fail, and a failure takes back what this call changed).
    [[nodiscard]] Status applyRecord(const EditRecord &record, bool toBefore);
    [[nodiscard]] Status putLanguage(const LanguageChange &language, bool toBefore);
    // Deletes the language files Remove asked for (after a save).
    QList<Message> deleteRemovedLanguageFiles();
    // Where a language made in this session goes: the phone's language
    // folder of an opened menu, else the temporary folder.
    QString newLanguagePath(const QString &number) const;
    void showFolder(FolderState state);
    void syncModified();
    void resetPhoneIcons(PhoneIconFiles::Sources sources);

    template<typename T, typename Edit>
    [[nodiscard]] Result<T> runEdit(msg::Key name, Edit &&edit);
    // An edit of the hidden-UID text alone: sets its changed flag.
    template<typename T, typename Change>
    [[nodiscard]] Result<T> changeHidden(msg::Key name, Change &&change);

    MenuDocument m_document;
    HiddenUidList m_hidden;
    DtdCatalog m_dtd;
    MenuScanner m_scanner;
    FolderNavigation m_navigation{m_scanner};
    bool m_overflowed = false;
    ScanOutcome m_lastScan;
    AppNameDatabase m_names;
    Settings m_settings;
    QStringList m_mifList;
    // A pack was staged since the last save.
    bool m_packsUnsaved = false;
    // Files of removed languages, deleted by the next save.
    QStringList m_filesToDelete;
    std::shared_ptr<const PhoneIconFiles> m_phoneIcons = std::make_shared<const PhoneIconFiles>();
    EditHistory m_history;
    opening::HiddenCompanion m_hiddenCompanion;
    InstanceTempFolder *m_temp = nullptr;
    const LanguagePack *m_strings = nullptr;
    bool m_fixedDialect = false;
    QString m_hiddenTarget;
    // The hidden-UID text as its file holds it (read or last written by
    // us); none while the text is a template on no disk. A text that
    // differs from it is always saved, whatever flag an undo restores.
    std::optional<QString> m_hiddenSaved;
    bool hiddenDiffersFromFile() const
    {
        return m_hiddenSaved && m_hidden.text() != *m_hiddenSaved;
    }
    QString m_keptHidden;
    SessionAnnouncer m_announcer;
    int m_announceDepth = 0;
    SessionChanges m_pendingChanges;
};
