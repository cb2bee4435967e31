/*
 * Edits the start tag of one menu element in a modal window. The element's tag is read once into a
 * working copy, which the text box, flag boxes, rename and icon fields all rewrite, and the
 * document sees it when the window ends with its changes kept. Two things act at once instead:
 * clicks on the hiding boxes go through the session, and picture changes go straight into the icon
 * archive. The ways out meet in one closing routine, which undoes or merges the session steps made
 * since opening and fills the outcome for the caller.
 */
#include "ui/edits/propertieswindow.h"

#include "base/textcodec.h"
#include "base/textops.h"
#include "document/iconarchive.h"
#include "document/pictures/tilepictures.h"
#include "edits/tilepicture.h"
#include "online/onlinesettings.h"
#include "session/appcontext.h"
#include "ui/messagebox.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// The window's texts come from the interface language, under the window's and control's names.
QString ownText(const AppContext &app, const char *key)
{
    return app.strings.extra(QString::fromLatin1(key));
}

// Pictures larger than this decode to nothing rather than exhaust memory.
constexpr int kAllocationLimitMb = 64;

// Returns a null image when the bytes are no readable picture or need more memory than the limit;
// showPicture takes a null image as "no picture", so callers need no separate error path.
QImage decodeLimited(const QByteArray &bytes)
{
    // The limit is static in Qt: it counts in megabytes and holds for later image readers in the
    // whole process, not just this one.
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter in one of the line edits would press
    // one of them. Turning that off keeps Enter from triggering a button by accident.
    b->setAutoDefault(false);
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

PropertiesWindow::PropertiesWindow(AppContext &app, const FolderState &state, int index,
                                   const QString &caption, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_state(state)
    , m_index(index)
    , m_initialCaption(caption)
    , m_caption(caption)
{
    // The controls must exist before readElement fills them. Their signals are already connected
    // by then, so readElement has to allow for the handlers that run while it sets values.
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(ownText(m_app, "TForm3"));
    buildUi();
    readElement();
}

void PropertiesWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    buildNameAndTag(layout);
    buildIconGroup(layout);
    // Comes last because it connects widgets that the two build steps before it create.
    connectControls();
}

// The name and picture row, the tag text and the flag boxes.
void PropertiesWindow::buildNameAndTag(QVBoxLayout *layout)
{
    auto *top = new QHBoxLayout;
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("Label3"));
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    renameButton = pushButton(this, "Button1", ownText(m_app, "TForm3.Button1"));
    top->addWidget(nameLabel);
    top->addWidget(renameButton);
    top->addStretch();
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setToolTip(ownText(m_app, "TForm3.Image1.Hint"));
    // Shares the place of the picture: showPicture shows one of the two labels and hides the
    // other.
    noPictureLabel = new QLabel(ownText(m_app, "TForm3.Label4"), this);
    noPictureLabel->setObjectName(QStringLiteral("Label4"));
    noPictureLabel->setWordWrap(true);
    top->addWidget(picture);
    top->addWidget(noPictureLabel);
    layout->addLayout(top);

    tagText = new QPlainTextEdit(this);
    tagText->setObjectName(QStringLiteral("Memo1"));
    tagText->setMinimumHeight(80);
    layout->addWidget(tagText);
    missingBox = checkBox(this, "CheckBox1", ownText(m_app, "TForm3.CheckBox1"));
    lockDeleteBox = checkBox(this, "CheckBox2", ownText(m_app, "TForm3.CheckBox2"));
    hiddenBox = checkBox(this, "CheckBox3", ownText(m_app, "TForm3.CheckBox3"));
    everywhereBox = checkBox(this, "CheckBox4", ownText(m_app, "TForm3.CheckBox4"));
    defaultFolderBox = checkBox(this, "CheckBox5", ownText(m_app, "TForm3.CheckBox5"));
    for (QCheckBox *b : {missingBox, lockDeleteBox, hiddenBox, everywhereBox, defaultFolderBox})
        layout->addWidget(b);
}

// The icon attributes with their buttons, and Save and Cancel.
void PropertiesWindow::buildIconGroup(QVBoxLayout *layout)
{
    iconGroup = new QGroupBox(ownText(m_app, "TForm3.GroupBox1"), this);
    iconGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(iconGroup);
    skinMinorEdit = lineEdit(iconGroup, "Edit1");
    skinMajorEdit = lineEdit(iconGroup, "Edit2");
    iconFileBox = new QComboBox(iconGroup);
    iconFileBox->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so the two entries are suggestions and the field takes any path.
    iconFileBox->setEditable(true);
    iconFileBox->addItems({QStringLiteral("\\Data\\"), QStringLiteral("\\Resource\\Apps")});
    iconIdEdit = lineEdit(iconGroup, "Edit3");
    maskIdEdit = lineEdit(iconGroup, "Edit4");
    grid->addWidget(new QLabel(QStringLiteral("minor_id"), iconGroup), 0, 0);
    grid->addWidget(skinMinorEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("major_id"), iconGroup), 0, 2);
    grid->addWidget(skinMajorEdit, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("icon_file"), iconGroup), 1, 0);
    grid->addWidget(iconFileBox, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("icon_id"), iconGroup), 2, 0);
    grid->addWidget(iconIdEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("mask_id"), iconGroup), 2, 2);
    grid->addWidget(maskIdEdit, 2, 3);
    okButton = pushButton(iconGroup, "Button2", QStringLiteral("Ok"));
    clearIconsButton = pushButton(iconGroup, "Button6", QStringLiteral("Clear all"));
    mifButton = pushButton(iconGroup, "Button7", ownText(m_app, "TForm3.Button7"));
    helpButton = pushButton(iconGroup, "Button3", QStringLiteral("?"));
    downloadButton = pushButton(iconGroup, "Panel1", ownText(m_app, "TForm3.Panel1"));
    auto *iconButtons = new QHBoxLayout;
    for (QPushButton *b : {okButton, clearIconsButton, mifButton, helpButton, downloadButton})
        iconButtons->addWidget(b);
    grid->addLayout(iconButtons, 3, 0, 1, 4);
    layout->addWidget(iconGroup);

    saveButton = pushButton(this, "Button4", ownText(m_app, "TForm3.Button4"));
    cancelButton = pushButton(this, "Button5", ownText(m_app, "TForm3.Button5"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(saveButton);
    bottom->addWidget(cancelButton);
    layout->addLayout(bottom);

    // With no page set the button is disabled and its tooltip says so; otherwise the tooltip shows
    // the address. The click handler captures its own copy, because this local is gone by the time
    // the button is pressed.
    const QUrl iconPage = OnlineSettings::load(m_app.dataFolder).iconPage;
    downloadButton->setEnabled(!iconPage.isEmpty());
    downloadButton->setToolTip(iconPage.isEmpty() ? ownText(m_app, "TForm3.NoIconPage")
                                                  : iconPage.toString());
    connect(downloadButton, &QPushButton::clicked, this,
            [iconPage] { QDesktopServices::openUrl(iconPage); });
    helpButton->setToolTip(ownText(m_app, "TForm3.Button3.Hint"));
}

// What the controls do.
void PropertiesWindow::connectControls()
{
    connect(okButton, &QPushButton::clicked, this, &PropertiesWindow::onOkClicked);
    connect(saveButton, &QPushButton::clicked, this, &PropertiesWindow::onSaveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &PropertiesWindow::onCancelClicked);
    connect(clearIconsButton, &QPushButton::clicked, this, &PropertiesWindow::onClearIconsClicked);
    connect(renameButton, &QPushButton::clicked, this, &PropertiesWindow::onRenameClicked);
    connect(mifButton, &QPushButton::clicked, this, &PropertiesWindow::onMifClicked);
    connect(helpButton, &QPushButton::clicked, this,
            [this] { say(QMessageBox::Information, ownText(m_app, "TForm3.Button3.Hint")); });
    // The clicked signal comes from the user, not from setChecked, so the code can set these boxes
    // freely without starting their actions.
    connect(missingBox, &QCheckBox::clicked, this,
            [this] { onFlagClicked(missingBox, properties::kMissing); });
    connect(lockDeleteBox, &QCheckBox::clicked, this,
            [this] { onFlagClicked(lockDeleteBox, properties::kLockDelete); });
    connect(hiddenBox, &QCheckBox::clicked, this, [this] { onHidingClicked(true); });
    connect(everywhereBox, &QCheckBox::clicked, this, [this] { onHidingClicked(false); });
    connect(defaultFolderBox, &QCheckBox::clicked, this,
            [this](bool on) { setTag(properties::setDefaultFolder(m_tag, on)); });
    // Typing in the box changes the working tag directly. The guard skips the signal that showTag
    // itself causes, which would otherwise write the displayed text back over the tag.
    connect(tagText, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showingTag)
            return;
        // The box shows one line break per line; the menu keeps its own.
        QString typed = tagText->toPlainText();
        typed.replace(u'\n', m_lineBreak);
        m_tag = typed;
    });
    // The position in this array is the index into m_fieldModified: 0 minor id, 1 major id, 2 icon
    // file, 3 icon id, 4 mask id. The gap at 2 is the combo box, which has a different signal and
    // is connected after the loop.
    QLineEdit *edits[] = {skinMinorEdit, skinMajorEdit, nullptr, iconIdEdit, maskIdEdit};
    for (int i = 0; i < 5; ++i) {
        if (edits[i])
            connect(edits[i], &QLineEdit::textEdited, this, [this, i] {
                // Editing one half of a pair marks the other half as modified too, so minor and
                // major, or icon and mask, are handed on together. The partner is filled in just
                // when it is empty, so a value already there is kept. For example, the fourth
                // character of a minor id brings in the default major id. The setText calls here
                // do not emit textEdited, so the handlers do not set each other off.
                m_fieldModified[i] = true;
                if (i == 0) {
                    m_fieldModified[1] = true;
                    if (skinMinorEdit->text().size() == 4 && skinMajorEdit->text().isEmpty())
                        skinMajorEdit->setText(properties::kDefaultSkinMajor);
                } else if (i == 3) {
                    m_fieldModified[4] = true;
                    if (maskIdEdit->text().isEmpty())
                        if (auto mask = properties::maskIdFor(iconIdEdit->text()))
                            maskIdEdit->setText(*mask);
                } else if (i == 4) {
                    m_fieldModified[3] = true;
                    if (iconIdEdit->text().isEmpty())
                        if (auto id = properties::iconIdFor(maskIdEdit->text()))
                            iconIdEdit->setText(*id);
                }
            });
    }
    // This signal also comes when the code sets the text, unlike textEdited of the line edits.
    // That is why readElement resets the flags after filling the fields.
    connect(iconFileBox, &QComboBox::editTextChanged, this, [this] { m_fieldModified[2] = true; });
    for (QWidget *w : {static_cast<QWidget *>(picture), static_cast<QWidget *>(noPictureLabel)})
        w->installEventFilter(this);
}

// Takes the element's start tag as the baseline in m_facts and as the working copy in m_tag, then
// fills the controls from them. The baseline stays as read, so that finish can tell whether
// anything changed and name the tag to be replaced.
void PropertiesWindow::readElement()
{
    const ElementText element = changing::elementExtent(m_app.document, m_state, m_index);
    m_facts = properties::readFacts(element.text, m_app.document.dialect());
    m_tag = m_facts.startTag;
    // The pair is tested first, because a tag with "\r\n" also contains '\r' and would otherwise
    // be taken for one with lone carriage returns. A tag without any break gets "\n". With "\r\n"
    // found here, a line typed into the box as "a\nb" goes into the tag as "a\r\nb".
    m_lineBreak = m_tag.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n")
                  : m_tag.contains(u'\r')               ? QStringLiteral("\r")
                                                        : QStringLiteral("\n");
    // These two mark the state at opening: finish compares the hidden text with the first, and
    // undoes or combines history steps back to the second. They must be taken before any hiding
    // box can be clicked.
    m_hiddenAtOpening = m_app.hidden.text();
    m_historyAtOpening = m_app.session.history().index();
    nameLabel->setText(text::literalCaption(m_caption));
    showTag();

    // Setting the states runs none of the boxes' actions (clicked only).
    const properties::Boxes b = properties::readBoxes(m_facts, m_app.hidden);
    missingBox->setChecked(b.missing);
    lockDeleteBox->setChecked(b.lockDelete);
    hiddenBox->setChecked(b.hidden);
    everywhereBox->setChecked(b.everywhere);
    defaultFolderBox->setChecked(b.defaultFolder);
    missingBox->setVisible(b.showMissing);
    lockDeleteBox->setVisible(b.showLockDelete);
    hiddenBox->setVisible(b.showHidden);
    everywhereBox->setVisible(b.showEverywhere);
    defaultFolderBox->setVisible(b.showDefault);
    m_wasHidden = b.hidden || b.everywhere;
    if (m_facts.matrix)
        iconFileBox->setToolTip(QStringLiteral("z:\\resource\\apps\\matrixmenudata.mif"));

    const properties::IconFields f = properties::readIconFields(m_facts.startTag);
    skinMinorEdit->setText(f.minorId.value);
    skinMajorEdit->setText(f.majorId.value);
    iconFileBox->setEditText(f.iconFile.value);
    iconIdEdit->setText(f.iconId.value);
    maskIdEdit->setText(f.maskId.value);
    // Must follow the filling above, as setting the icon file text has just marked that field as
    // modified. From here on a set flag means a change made since opening.
    std::fill(std::begin(m_fieldModified), std::end(m_fieldModified), false);

    // A folder shows the built-in folder picture. Other elements are looked up in the icon archive
    // by their key; with no key, no archive or no entry the image stays null and the text label
    // appears instead.
    QImage image;
    if (m_facts.isFolder) {
        image = builtInPicture(TilePicture::FolderImg);
    } else if (!m_facts.archiveKey.isEmpty()) {
        IconArchive archive;
        IconArchive::Entry entry;
        if (archive.openInDataFolder(m_app.dataFolder) &&
            archive.findIcon(m_facts.archiveKey, &entry))
            image = decodeLimited(entry.bytes);
    }
    showPicture(image);
    tagText->setFocus();
}

// Shows the working tag with "\n" as the line break, whatever the tag itself uses. The pair is
// replaced before the lone '\r'; the other way round, each "\r\n" would turn into two breaks. The
// flag is up while the text is set, so the box's change handler leaves m_tag and its own breaks
// alone.
void PropertiesWindow::showTag()
{
    m_showingTag = true;
    QString shown = m_tag;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    tagText->setPlainText(shown);
    m_showingTag = false;
}

void PropertiesWindow::setTag(const QString &tag)
{
    // Setting the text again would reset the cursor and the undo steps of the box, so an unchanged
    // tag leaves it as it is.
    if (tag == m_tag)
        return;
    m_tag = tag;
    showTag();
}

void PropertiesWindow::showPicture(const QImage &image)
{
    // Clearing also drops the old pixmap, so a deleted picture does not linger in the hidden
    // label.
    if (image.isNull()) {
        picture->clear();
        picture->hide();
        noPictureLabel->show();
        return;
    }
    // A very wide picture is shown at a fixed size rather than stretching the window.
    const QImage shown = image.width() > 640 ? image.scaled(640, 480) : image;
    picture->setPixmap(QPixmap::fromImage(shown));
    picture->show();
    noPictureLabel->hide();
}

QMessageBox::StandardButton PropertiesWindow::say(QMessageBox::Icon icon, const QString &text,
                                                  QMessageBox::StandardButtons buttons)
{
    // The core's answers, in the interface language.
    const QString shown = text;
    return MessageBox::show(this, m_app.strings, icon, shown, buttons, windowTitle());
}

// The box has already switched when its click arrives, so its checked state is the wanted one. The
// result replaces the working tag and does not reach the document yet.
void PropertiesWindow::onFlagClicked(QCheckBox *box, const QString &word)
{
    setTag(properties::setFlag(m_tag, word, box->isChecked()));
}

// Unlike the other flags, this goes through the session at once and can leave steps in its
// history, which finish later undoes or combines. The session answers with the state of both boxes
// and the new tag, and all three are taken over, since a click on one box may change the other.
void PropertiesWindow::onHidingClicked(bool hiddenBoxClicked)
{
    const auto box = hiddenBoxClicked ? Session::HidingBox::Hidden : Session::HidingBox::Everywhere;
    QCheckBox *clicked = hiddenBoxClicked ? hiddenBox : everywhereBox;
    auto done = m_app.session.clickHidingBox(m_facts, m_tag, box, clicked->isChecked(),
                                             everywhereBox->isChecked());
    if (!done) {
        fail(done);
        // The box goes back to what the lists still say.
        clicked->setChecked(!clicked->isChecked());
        return;
    }
    hiddenBox->setChecked(done.value().hidden);
    everywhereBox->setChecked(done.value().everywhere);
    setTag(done.value().tag);
}

// Pairs each field's text with its modified flag, so that the code building the tag can tell an
// untouched field from one that was emptied on purpose.
properties::IconFields PropertiesWindow::iconFields() const
{
    properties::IconFields f;
    f.minorId = {skinMinorEdit->text(), m_fieldModified[0]};
    f.majorId = {skinMajorEdit->text(), m_fieldModified[1]};
    f.iconFile = {iconFileBox->currentText(), m_fieldModified[2]};
    f.iconId = {iconIdEdit->text(), m_fieldModified[3]};
    f.maskId = {maskIdEdit->text(), m_fieldModified[4]};
    return f;
}

// Puts the icon fields into the working tag and leaves the window open; the document is not
// written here.
void PropertiesWindow::onOkClicked()
{
    applyIconFields();
}

// Returns false when the fields are refused. The message has been shown by then and the working
// tag is unchanged, so onSaveClicked keeps the window open for a correction.
bool PropertiesWindow::applyIconFields()
{
    auto applied = properties::applyIconFields(m_tag, iconFields(), m_facts.matrix);
    if (!applied) {
        fail(applied);
        return false;
    }
    setTag(applied.value());
    return true;
}

void PropertiesWindow::onClearIconsClicked()
{
    for (QLineEdit *e : {skinMinorEdit, skinMajorEdit, iconIdEdit, maskIdEdit})
        e->clear();
    iconFileBox->setEditText(QString());
    // Clearing by code emits no textEdited, so the flags are set by hand; without them the emptied
    // fields would count as untouched. The tag itself changes with the next Ok or Save.
    std::fill(std::begin(m_fieldModified), std::end(m_fieldModified), true);
}

void PropertiesWindow::onSaveClicked()
{
    if (applyIconFields())
        finish(true);
}

void PropertiesWindow::onCancelClicked()
{
    finish(false);
}

// Escape arrives here and keeps the changes to the tag, just as closing the window does; the
// Cancel button is the one that drops them. Unlike Save, this does not first put the icon fields
// into the tag, so values typed there without Ok are left out.
void PropertiesWindow::reject()
{
    finish(true);
}

void PropertiesWindow::closeEvent(QCloseEvent *event)
{
    // If the window has already ended through a button, finish returns at once and the event is
    // simply accepted.
    finish(true);
    event->accept();
}

void PropertiesWindow::onRenameClicked()
{
    // With a DTD in use the renaming is left to the caller: the outcome carries the request, and
    // the window closes as on Cancel, so tag edits are dropped and hiding clicks undone.
    if (!m_app.dtd.isEmpty()) {
        m_outcome.renameRequested = true;
        finish(false);
        return;
    }
    // The two captions tested here are placeholders rather than real names, so the element's uid
    // is proposed in their place.
    QString proposal = m_caption;
    if (proposal == QLatin1String("Java Midlet") || proposal == QLatin1String("maybe its Java(?)"))
        proposal = text::attributeValue(m_tag, u"uid");
    auto ask = askName ? askName : [this](const QString &p) -> std::optional<QString> {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(this, properties::kRenameTitle,
                                  ownText(m_app, "TForm3.RenamePrompt"), QLineEdit::Normal, p, &ok);
        return ok ? std::optional(answer) : std::nullopt;
    };
    // Asks until the name passes the check. A refused name is reported and the question returns
    // with the first proposal, not with the refused text. Cancelling, or leaving the proposal as
    // it is, ends the loop without a change.
    for (;;) {
        const std::optional<QString> answer = ask(proposal);
        if (!answer || *answer == proposal)
            return;
        if (Status ok = properties::checkNewName(*answer); !ok) {
            fail(ok);
            continue;
        }
        setTag(properties::renamedTag(m_tag, *answer));
        m_caption = *answer;
        nameLabel->setText(text::literalCaption(m_caption));
        return;
    }
}

void PropertiesWindow::onMifClicked()
{
    // Outside the matrix case an empty icon file gets a notice and the start of a path, and
    // nothing is chosen yet. As the field is then filled, a second click goes on to the chooser.
    if (!m_facts.matrix && iconFileBox->currentText().isEmpty()) {
        say(QMessageBox::Information, ownText(m_app, "TForm3.AppshellMifNotice"));
        iconFileBox->setEditText(QStringLiteral("C:\\Resource\\Apps\\"));
        m_fieldModified[2] = true;
        iconFileBox->setFocus();
        return;
    }
    if (chooseFromMif) {
        chooseFromMif(*this);
        return;
    }
    say(QMessageBox::Information, ownText(m_app, "TForm3.MifNotReady"));
}

// Receives the choice made in the MIF chooser. The ids are written as decimal text, and the flags
// are set here because setText does not trigger the handlers that mark edits. The tag follows with
// Ok or Save.
void PropertiesWindow::takeChosenIcon(const QString &iconFile, int iconId, int maskId,
                                      const QImage &chosenPicture)
{
    iconFileBox->setEditText(iconFile);
    iconIdEdit->setText(QString::number(iconId));
    maskIdEdit->setText(QString::number(maskId));
    m_fieldModified[2] = m_fieldModified[3] = m_fieldModified[4] = true;
    if (!chosenPicture.isNull())
        picture->setPixmap(QPixmap::fromImage(chosenPicture));
}

// The single end of the window, for keeping and for dropping changes. The order matters: undo
// first, then compare the hiding state, then write the tag, then combine the history steps, and
// close last.
void PropertiesWindow::finish(bool apply)
{
    if (m_finished)
        return;
    // Set before anything below can open a message box, whose event loop could let a second close
    // request in.
    m_finished = true;
    if (!apply) {
        // Only the hiding boxes changed anything outside the tag copy.
        if (Status back = m_app.session.undoBackTo(m_historyAtOpening); !back)
            fail(back);
        m_caption = m_initialCaption;
    }
    // Compared after the undo, so a cancel that restored the hidden text reports no change. Hiding
    // a tile and showing it again may likewise end with equal texts and count as unchanged.
    m_outcome.hidingChanged = m_app.hidden.text() != m_hiddenAtOpening;
    m_outcome.caption = m_caption;
    // A tag equal to the one read at opening is not written back, so closing without edits leaves
    // the document alone.
    if (apply && m_tag != m_facts.startTag) {
        const int position = m_state.tiles[m_index].position;
        const bool ask =
            properties::blankTagDeletesContent(m_app.document, m_state, m_index, m_tag);
        // The question comes up just when the new tag would delete the element's content.
        // Answering No skips the write, but the window still closes.
        if (!ask ||
            say(QMessageBox::Question, m_app.strings.text(Message(msg::EditBlankTagQuestion)),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            // Passes the old tag along with the new one and the tile's position. On failure the
            // message is shown, textChanged stays unset and the window closes all the same.
            auto written = m_app.session.writeBackProperties(
                {position, m_facts.startTag, m_tag, defaultFolderBox->isChecked()});
            if (written) {
                m_outcome.textChanged = true;
                m_outcome.rescan = written.value().rescan;
            } else {
                fail(written);
            }
        }
    }
    // The hiding clicks and the write-back are one step of the history.
    if (apply) {
        if (Status one = m_app.session.combineSince(m_historyAtOpening, editnames::kProperties);
            !one)
            fail(one);
    }
    // Calls the base class directly, because reject is overridden here and leads back into finish.
    QDialog::done(apply ? QDialog::Accepted : QDialog::Rejected);
}

// ---- The tile picture -----------------------------------------------------------------

bool PropertiesWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A left click on either label sets a picture; middle and right clicks save and delete it and
    // need the picture label, as the text label stands for having none. Presses on the labels are
    // consumed here, except for folders, whose picture is built in and which fall through to the
    // base class.
    if ((watched == picture || watched == noPictureLabel) &&
        event->type() == QEvent::MouseButtonPress && !m_facts.isFolder) {
        const auto button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::LeftButton)
            setPictureFromFile();
        else if (button == Qt::MiddleButton && watched == picture)
            savePictureToFile();
        else if (button == Qt::RightButton && watched == picture)
            deletePicture();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PropertiesWindow::setPictureFromFile()
{
    // Without a key there is no archive entry to store a picture under, so the click does nothing.
    if (m_facts.pictureKey.isEmpty())
        return;
    const QString file =
        choosePictureFile
            ? choosePictureFile()
            : QFileDialog::getOpenFileName(this, ownText(m_app, "TForm3.ChooseDialog"), QString(),
                                           QStringLiteral("*.jpg (*.jpg);;all (*)"));
    if (file.isEmpty())
        return;
    const QString archive = QDir(m_app.dataFolder).filePath(IconArchive::kFileName);
    // A synchronisation may be adding pictures to the same archive.
    QMutexLocker lock(iconArchiveLock);
    auto set = tilepicture::setPicture(archive, m_facts.pictureKey, file, m_app.temp.path());
    if (!set) {
        fail(set);
        return;
    }
    // Reads the picture back from the archive, so the window shows what was stored rather than the
    // chosen file.
    auto bytes = tilepicture::picture(archive, m_facts.pictureKey);
    // Released before decoding, message boxes and the sync callback, so that other users of the
    // archive do not wait for them. The check covers a locker without a mutex, which holds nothing
    // to unlock.
    if (lock.isLocked())
        lock.unlock();
    const QImage image = bytes ? decodeLimited(bytes.value()) : QImage();
    if (image.isNull()) {
        say(QMessageBox::Warning, m_app.strings.text(Message(msg::EditBadPicture)));
        return;
    }
    // Scaled without keeping the proportions: a 200 by 100 picture also fills the 128 by 128
    // square.
    showPicture(image.scaled(128, 128));
    m_outcome.pictureChanged = true;
    // Runs just when the setting is on and the caller has supplied a callback.
    if (m_app.settings.autoSync && autosync)
        autosync(m_facts.pictureKey);
}

void PropertiesWindow::savePictureToFile()
{
    const QString archive = QDir(m_app.dataFolder).filePath(IconArchive::kFileName);
    QMutexLocker lock(iconArchiveLock);
    // The picture is fetched before a file name is asked for, so a missing one is reported without
    // opening the dialog, and the lock is not held while the user chooses. The bytes are later
    // written as stored, with no new encoding.
    auto bytes = tilepicture::picture(archive, m_facts.pictureKey);
    if (lock.isLocked())
        lock.unlock();
    if (!bytes) {
        say(QMessageBox::Warning, m_app.strings.text(Message(msg::EditSavePictureFailed)));
        return;
    }
    const QString defaultName = m_caption + QStringLiteral(".jpg");
    const QString file =
        chooseSaveFile ? chooseSaveFile(defaultName)
                       : QFileDialog::getSaveFileName(this, ownText(m_app, "TForm3.SaveDialog"),
                                                      defaultName, QStringLiteral("*.jpg (*.jpg)"));
    if (file.isEmpty())
        return;
    if (!textcodec::writeBytesAtomically(file, bytes.value()))
        say(QMessageBox::Warning, m_app.strings.text(Message(msg::EditSavePictureFailed)));
}

void PropertiesWindow::deletePicture()
{
    // Asked before the lock is taken, so a waiting question does not block the archive.
    if (say(QMessageBox::Question, m_app.strings.text(Message(msg::EditDeletePictureQuestion)),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString archive = QDir(m_app.dataFolder).filePath(IconArchive::kFileName);
    QMutexLocker lock(iconArchiveLock);
    auto removed = tilepicture::removePicture(archive, m_facts.pictureKey);
    if (lock.isLocked())
        lock.unlock();
    if (!removed) {
        fail(removed);
        return;
    }
    // A null image brings the text label back in place of the picture. This is reached after a
    // successful removal, so a failed one leaves the display as it was.
    showPicture(QImage());
    m_outcome.pictureChanged = true;
}

void PropertiesWindow::fail(const Status &failure)
{
    MessageBox::warn(this, m_app.strings, failure, windowTitle());
}
