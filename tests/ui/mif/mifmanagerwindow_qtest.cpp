// Drives the MIF manager (offscreen) by its controls' object names: the real
// theme pack opened and drawn, tiles deleted, added and replaced, the pack
// saved with and without compression, and an icon chosen for a new item.
#include "mif/mifmanifest.h"
#include "mif/mifmodel.h"
#include "mif/mifunpacker.h"
#include "session/appcontext.h"
#include "ui/edits/creationwindow.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Drives the MIF manager through buttons, tile menus and double clicks, then reads saved packs
// back with mif::MifModel and compares ids, labels and bytes with what the window shows. window()
// gives each case a new context and a window whose boxes are recorded and whose file dialogs end
// the run, so setNextPath has to come before a control that needs a path. Opening a pack is
// asynchronous: openPack clicks and then waits for the tiles. Packs are opened from copies in a
// shared temporary folder, which keeps the fixtures unchanged when a case saves over the opened
// file.
const QString kPhone = QStringLiteral(QUILLON_TEST_DATA "/phone/");
// The large pack: 762 slots, where slot k has the icon id 16384 + 2 * k and the odd number after
// it is the mask id.
const QString kTheme = kPhone + QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");
// The small pack with a single icon, for cases where the number of tiles does not matter.
const QString kDesktop =
    kPhone + QStringLiteral("mif/sf.app.homescreen__desktop_20026f4f_icon.mif");

} // namespace

// The test object and its members serve every case. A window refers to the context in m_app, and
// window() replaces that context, so the previous window must be gone before the next call; the
// loops declare it inside their body for this reason.
class MifManagerWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced by window() and left alive at the end of a case, so it outlives the window built on
    // it.
    std::unique_ptr<AppContext> m_app;
    // Texts of the boxes that are answered with OK, oldest first. Counts start from zero in each
    // window() call.
    QStringList m_messages;
    QStringList m_questions; // the Yes/No questions, answered by m_yes
    // Handed over by address, so a case can change the answer between two clicks without setting
    // the recorder up again.
    bool m_yes = true;

    // Copies a fixture into the temporary folder under its own name, so the same fixture gives the
    // same path each time. QFile::copy does not overwrite, hence the removal first. The result of
    // the copy is not reported: a failure shows when the path is opened.
    QString copyOf(const QString &path)
    {
        const QString to = m_dir.filePath(QFileInfo(path).fileName());
        QFile::remove(to);
        QFile::copy(path, to);
        return to;
    }

    // Builds the context, loads the English pack if asked, and only then creates the window, so
    // that its texts come from the right language. The recorder is installed before the lists are
    // cleared, and the caller receives a window that is not yet shown.
    std::unique_ptr<MifManagerWindow> window(bool english = false)
    {
        m_app = windowtest::startApp(m_dir.filePath(QStringLiteral("data")));
        if (english &&
            !m_app->strings.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")))
            qFatal("no English pack");
        auto w = std::make_unique<MifManagerWindow>(*m_app);
        w->setWorkRoot(m_dir.filePath(QStringLiteral("work")));
        windowtest::recordBoxes(m_messages, QMessageBox::Ok, &m_questions, &m_yes);
        // A dialog nobody planned for would wait for input with no one there; ending the run names
        // the kind of dialog instead.
        w->askPath = [](const QString &kind, const QString &) -> QString {
            qFatal("unexpected file dialog %s", qPrintable(kind));
        };
        // Cleared last, so that anything recorded while the window was set up does not count
        // towards the case.
        m_messages.clear();
        m_questions.clear();
        m_yes = true;
        return w;
    }

    // Gives an empty array if the file cannot be opened, so a comparison with a fixture's bytes
    // fails rather than passing unnoticed.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    template<typename T>
    static T *child(QWidget *w, const QString &name)
    {
        // The characters from qPrintable live until the end of this statement, so they are passed
        // straight on and not kept in a variable.
        return windowtest::control<T>(w, qPrintable(name));
    }

    static void click(QWidget *w, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(w, QString::fromLatin1(name)), Qt::LeftButton);
    }

    static QString labelText(QWidget *w, int tile)
    {
        return child<QLabel>(w, QStringLiteral("TileLabel%1").arg(tile))->text();
    }

    // A right click on the tile, then the context menu's item.
    static void tileMenu(QWidget *w, int tile, const char *item)
    {
        // The click must come first: the item is triggered by name and carries no tile number, so
        // the right click is what tells the window which tile is meant.
        QTest::mouseClick(child<QFrame>(w, QStringLiteral("Tile%1").arg(tile)), Qt::RightButton);
        child<QAction>(w, QString::fromLatin1(item))->trigger();
    }

    // Sets the path, clicks the open button and waits up to a minute. Both conditions count:
    // loading that ends without a tile is a failure too, so a pack that is expected to be refused
    // cannot be opened through this helper.
    static void openPack(MifManagerWindow &w, const QString &mif)
    {
        w.setNextPath(mif);
        click(&w, "Button1");
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading() && !w.tiles().isEmpty(), 60000);
    }

private slots:
    // Counts what each of the 762 tiles shows. Two of them, 13 and 711, name a bitmap of the .mbm
    // and have no picture, which leaves 760 drawn; the 20 transparent pictures are part of those
    // 760.
    void themePackOpensWithEveryIconDrawnOrNamed()
    {
        auto w = window();
        w->show();
        openPack(*w, copyOf(kTheme));
        QCOMPARE(w->tiles().size(), 762);
        // Three samples of the id rule: tile 0 gives 16384, tile 13 gives 16384 + 26 = 16410, and
        // tile 761 gives 16384 + 1522 = 17906.
        QCOMPARE(labelText(w.get(), 0), QStringLiteral("icon_id:16384"));
        QCOMPARE(labelText(w.get(), 13), QStringLiteral("icon_id:16410"));
        QCOMPARE(labelText(w.get(), 761), QStringLiteral("icon_id:%1").arg(16384 + 2 * 761));
        // Every NVG icon is drawn too; the 20 empty ones as empty pictures.
        int drawn = 0, empty = 0, nvg = 0;
        QStringList mbm;
        for (int i = 0; i < w->tiles().size(); ++i) {
            const QLabel *picture = child<QLabel>(w.get(), QStringLiteral("TilePicture%1").arg(i));
            // A bool added as 0 or 1: a tile counts as drawn if it has a picture and no text in
            // its place.
            drawn += !picture->pixmap().isNull() && picture->text().isEmpty();
            nvg += picture->text() == QLatin1String("NVG not sup");
            if (picture->text().startsWith(QLatin1String(".mbm")))
                mbm << QStringLiteral("%1 %2").arg(i).arg(picture->text());
            const QImage image = picture->pixmap().toImage();
            // Starts true for a tile that has an image, and both loops stop at the first pixel
            // that is not fully transparent. A tile without an image is not counted as blank.
            bool blank = !image.isNull();
            for (int y = 0; blank && y < image.height(); ++y)
                for (int x = 0; blank && x < image.width(); ++x)
                    blank = qAlpha(image.pixel(x, y)) == 0;
            empty += blank;
        }
        QCOMPARE(drawn, 760);
        QCOMPARE(nvg, 0);
        QCOMPARE(empty, 20);
        // Each entry is the tile number followed by the text the tile shows.
        QCOMPARE(mbm, QStringList({"13 .mbm №0", "711 .mbm №2"}));
        QVERIFY(child<QPushButton>(w.get(), "Button2")->isEnabled());
        QCOMPARE(child<QPushButton>(w.get(), "Button3")->text(), m_app->strings.str(147));
        QVERIFY(w->windowTitle().endsWith("themepackage.mif\""));
        QVERIFY(m_messages.isEmpty());

        // Clearing deletes the work folder and the tiles.
        const QString work = w->workFolder();
        click(w.get(), "Button5");
        QVERIFY(w->tiles().isEmpty());
        QVERIFY(!QDir(work).exists());
        QCOMPARE(w->windowTitle(), QStringLiteral("MIF Manager"));
    }

    // An unchanged open and save over the opened file: one question naming
    // it; "no" leaves it alone, "yes" writes the same bytes.
    void unchangedSaveOverTheOpenedFileAsksAndKeepsEveryByte()
    {
        // Once with the large pack and once with the single icon, each in a new window, so the
        // question counts below start from zero in both rounds.
        for (const QString &fixture : {kTheme, kDesktop}) {
            auto w = window();
            QStringList &questions = m_questions;
            // An alias of the member the recorder reads, so assigning to it sets the reply to the
            // next question.
            bool &answer = m_yes;
            answer = false;
            w->show();
            const QString mif = copyOf(fixture);
            openPack(*w, mif);
            // The copy takes over the fixture's permissions, which may be read-only in a source
            // tree; the confirmed save below has to be able to write.
            QFile(mif).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            const QDateTime before = QFileInfo(mif).lastModified();
            // Lets the clock move on, so that a write after the refusal would show as a later
            // modification time.
            QTest::qWait(20);
            w->setNextPath(mif);
            click(w.get(), "Button2");
            QCOMPARE(questions.size(), 1);
            QVERIFY(questions[0].contains(QDir::toNativeSeparators(mif)));
            // The refusal left the file alone. The time is compared because an unchanged save
            // would write the same bytes and could not be told apart by content.
            QCOMPARE(QFileInfo(mif).lastModified(), before);
            answer = true;
            w->setNextPath(mif);
            click(w.get(), "Button2");
            QCOMPARE(questions.size(), 2);
            QCOMPARE(m_messages.last(), QStringLiteral("Сохранение завершено"));
            // Compared with the fixture and not with the copy read earlier, so a change made on
            // opening would be found as well.
            QCOMPARE(readAll(mif), readAll(fixture));
        }
    }

    // A table of edit sequences through the controls: after each the labels,
    // the ids choose mode hands out and the saved file's listing agree.
    void editSequencesKeepLabelsChosenIdsAndFileInStep()
    {
        const QString svg = kPhone + QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg");
        // The file holds just the first bytes of a JPEG, which is enough for its type to be
        // recognised and refused.
        const QString jpg = m_dir.filePath(QStringLiteral("photo.jpg"));
        QFile f(jpg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xFF\xD8\xFF\xE0JFIF", 8));
        f.close();
        // One user action. For Button3 the tile number is ignored, as a new icon goes to the end;
        // for N2 and N6 the file stays empty, since nothing is asked.
        struct Step
        {
            const char *action; // N1 replace, N2 delete, N6 close the gap, Button3 add
            int tile;
            QString file;
        };
        // A sequence of steps with the number of slots expected afterwards and the positions
        // expected to be empty.
        struct Case
        {
            const char *what;
            QList<Step> steps;
            int tiles;
            QList<int> placeholders;
        };
        // Deleting keeps the slot and closing the gap removes it, moving the later ones down. In
        // the mixed case N2 empties slot 3, N6 on slot 1 leaves 761 slots and moves the empty one
        // to 2, Button3 brings the count back to 762, one replacement works, and the JPEG changes
        // nothing: 762 slots with slot 2 empty.
        const QList<Case> cases = {
            {"replace", {{"N1", 20, svg}}, 762, {}},
            {"delete leaves a slot", {{"N2", 5, {}}}, 762, {5}},
            {"close the gap", {{"N6", 5, {}}}, 761, {}},
            {"add", {{"Button3", 0, svg}}, 763, {}},
            {"replace with a refused type", {{"N1", 20, jpg}}, 762, {}},
            {"all mixed",
             {{"N2", 3, {}}, {"N6", 1, {}}, {"Button3", 0, svg}, {"N1", 14, svg}, {"N1", 4, jpg}},
             762,
             {2}},
        };
        for (const Case &c : cases) {
            auto w = window();
            m_yes = true;
            w->show();
            openPack(*w, copyOf(kTheme));
            // Added icons take the chosen depths; the pack's own keep theirs.
            child<QComboBox>(w.get(), "ComboBox1")->setCurrentText(QStringLiteral("c24"));
            // A depth and mask that mark added icons, so that they can be found again in the saved
            // file.
            child<QComboBox>(w.get(), "ComboBoxMask")->setCurrentText(QStringLiteral("1"));
            int refused = 0;
            for (const Step &s : c.steps) {
                w->setNextPath(s.file);
                // Wrapped in QByteArray to compare the characters; two plain char pointers would
                // be compared by address.
                if (QByteArray(s.action) == "Button3") {
                    click(w.get(), "Button3");
                } else {
                    tileMenu(w.get(), s.tile, s.action);
                }
                // Each attempt with the JPEG is expected to bring one message; the other steps
                // must bring none.
                refused += s.file == jpg;
            }
            QVERIFY2(m_messages.size() == refused,
                     qPrintable(QString::fromLatin1(c.what) + ": " + m_messages.join(" / ")));
            QCOMPARE(w->tiles().size(), c.tiles);
            const QString saved = m_dir.filePath(QStringLiteral("saved.mif"));
            // The cases share this name. Without the removal the save would meet an existing file,
            // and a file left by an earlier case could be mistaken for the new one.
            QFile::remove(saved);
            w->setNextPath(saved);
            click(w.get(), "Button2");
            // The save does no compression here, so its result is checked straight after the
            // click.
            QCOMPARE(m_messages.last(), QStringLiteral("Сохранение завершено"));

            // Read again from disk, so that the checks below compare the window with the file and
            // not with its own memory.
            auto model = mif::MifModel::read(saved);
            QVERIFY2(model.ok(), qPrintable(model.error()));
            const QJsonArray listed = mif::describe(model.value(), false)["slots"].toArray();
            // The listing includes emptied slots, so a deleted icon still counts and a closed gap
            // does not.
            QCOMPARE(listed.size(), c.tiles);
            // The theme has no c24 record: those are exactly the added icons.
            int added = 0, chosenDepth = 0;
            for (const Step &s : c.steps)
                added += QByteArray(s.action) == "Button3";
            for (const QJsonValue &row : listed) {
                if (row["depth"] == QLatin1String("c24")) {
                    ++chosenDepth;
                    QCOMPARE(row["maskDepth"].toString(), QStringLiteral("1"));
                }
            }
            // The numbers must be equal, not just large enough: a replacement that took c24 from
            // the combo box would make one too many, as in the first case, where nothing is added
            // and no c24 row may appear.
            QVERIFY2(chosenDepth == added, c.what);
            QList<mifwork::ChosenIcon> chosen;
            // The receiver is the test object, but the connection ends with this round's window,
            // so the next round starts with a list and a connection of its own.
            connect(w.get(), &MifManagerWindow::iconChosen, this,
                    [&chosen](const mifwork::ChosenIcon &icon) { chosen << icon; });
            for (int k = 0; k < c.tiles; ++k) {
                const int id = listed[k].toObject()["id"].toInt();
                QCOMPARE(labelText(w.get(), k), QStringLiteral("icon_id:%1").arg(id));
                // A slot that refers to a bitmap of the .mbm has no icon record. Empty bytes stand
                // in for its payload and must not count as a placeholder, since such slots are not
                // in the expected list.
                const bool empty = mif::isPlaceholder(model.value().iconRecord(k)
                                                          ? model.value().iconRecord(k)->payload
                                                          : QByteArray());
                QVERIFY2(empty == c.placeholders.contains(k), c.what);
            }
            // Choose mode hands out the ids the labels show (a few tiles).
            for (int k : {0, 12, 13, c.tiles - 1}) {
                // Started again for each tile, as a double click hands over one icon. It works
                // here because the pack was saved above; with unsaved changes nothing would be
                // handed over.
                w->startChoosing(QStringLiteral("C:\\Resource\\Apps\\"),
                                 MifManagerWindow::Caller::Creation);
                QTest::mouseDClick(child<QFrame>(w.get(), QStringLiteral("Tile%1").arg(k)),
                                   Qt::LeftButton);
                QVERIFY2(!chosen.isEmpty(), c.what);
                // Taken out of the list, so that the check for an empty list also holds for the
                // next tile.
                const mifwork::ChosenIcon icon = chosen.takeLast();
                QCOMPARE(QStringLiteral("icon_id:%1").arg(icon.iconId), labelText(w.get(), k));
                QCOMPARE(icon.maskId, icon.iconId + 1);
            }
        }
    }

    // A MIF whose table cannot be read whole is shown from its records and
    // never saved over.
    void damagedPackIsShownButNeverReplaced()
    {
        // The pack is opened in spite of its table, a save over it is refused, and a save under
        // another name writes a pack that can be read whole.
        auto w = window();
        m_yes = true;
        w->show();
        QByteArray damaged = readAll(kDesktop);
        damaged[12] = char(100); // the header now promises 100 table entries
        const QString mif = m_dir.filePath(QStringLiteral("damaged.mif"));
        QFile f(mif);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        openPack(*w, mif);
        // The single icon is still found through its record, although the table around it is
        // wrong.
        QCOMPARE(w->tiles().size(), 1);
        // One message for the opening; the refused save below adds its own after it.
        QCOMPARE(m_messages.size(), 1);
        // The reason names the table entry that is wrong.
        QVERIFY2(m_messages[0].contains(messages::render(Message(msg::MifEntryBadOffset, 0, 32),
                                                         MessageLanguage::Russian)),
                 qPrintable(m_messages[0]));
        w->setNextPath(mif);
        click(w.get(), "Button2");
        // The refusal's own words after its reason, in the window's language.
        const QString refusedTail =
            messages::builtInText(msg::MifNotReadWhole, MessageLanguage::Russian).section("%2", 1);
        QVERIFY2(m_messages.last().endsWith(refusedTail), qPrintable(m_messages.last()));
        // Compared with the damaged bytes, not with the fixture: the refused save must not even
        // repair the file.
        QCOMPARE(readAll(mif), damaged);
        const QString mended = m_dir.filePath(QStringLiteral("mended.mif"));
        w->setNextPath(mended);
        click(w.get(), "Button2");
        QCOMPARE(m_messages.last(), QStringLiteral("Сохранение завершено"));
        // The new file has a proper table, so it can be read without the fallback to the records.
        QVERIFY(mif::MifModel::read(mended).ok());
    }

    // BREAK while a large pack is drawn: the drawing ends, the drawn tiles
    // keep their pictures, the others show their ids, and the pack stays open
    // and whole for a save.
    void breakStopsDrawingAndKeepsThePack()
    {
        auto w = window();
        w->show();
        // Opened by hand and not through openPack, which would wait until the drawing is over and
        // leave nothing to break off.
        w->setNextPath(copyOf(kTheme));
        click(w.get(), "Button1");
        auto *breakButton = child<QPushButton>(w.get(), "Button6");
        QVERIFY(w->loading());
        QVERIFY(breakButton->isVisible());
        auto *progress = child<QLabel>(w.get(), "StaticText1");
        // One turn of the event loop at a time: the drawing has begun, not ended.
        QElapsedTimer waited;
        // The loop below is limited to 20 seconds, so a drawing that does not begin ends in a
        // failed check and not in an endless wait.
        waited.start();
        // The fixed part of the progress text, before its first placeholder; the numbers after it
        // change while the drawing runs.
        const QString drawing =
            m_app->strings.extra(QStringLiteral("TSVGForm.Drawing")).section(u'%', 0, 0);
        while (!progress->text().startsWith(drawing) && waited.elapsed() < 20000)
            QCoreApplication::processEvents();
        // Confirms that the break comes in the middle: had the drawing ended by now, the checks
        // below would say nothing about breaking it off.
        QVERIFY(w->loading());
        click(w.get(), "Button6");
        // Checked with no wait in between: the click itself has to end the loading.
        QVERIFY(!w->loading());
        QVERIFY(!breakButton->isVisible());
        // The tiles are all there before their pictures are drawn, so the break costs pictures and
        // not slots.
        QCOMPARE(w->tiles().size(), 762);
        // Last in line and therefore not reached: its panel and id are shown, with the "not drawn"
        // text where the picture would be.
        const IconTile &last = w->tiles().last();
        QVERIFY(last.panel->isVisible());
        QVERIFY(last.label->text().startsWith(QStringLiteral("icon_id:")));
        QCOMPARE(last.picture->text(), m_app->strings.extra(QStringLiteral("TSVGForm.NotDrawn")));
        // First in line. Either it has its picture or it shows some other text; it must not be
        // marked as not drawn.
        const IconTile &first = w->tiles().first();
        QVERIFY(!first.picture->pixmap().isNull() ||
                first.picture->text() != m_app->strings.extra(QStringLiteral("TSVGForm.NotDrawn")));
        QVERIFY(child<QPlainTextEdit>(w.get(), "Memo1")
                    ->toPlainText()
                    .contains(QStringLiteral("Рисование прервано")));
        const QString saved = m_dir.filePath(QStringLiteral("after-break.mif"));
        w->setNextPath(saved);
        click(w.get(), "Button2");
        // Waits in case the save is still running; the message below comes at its end.
        QTRY_VERIFY_WITH_TIMEOUT(!w->saving(), 30000);
        QCOMPARE(m_messages.last(), QStringLiteral("Сохранение завершено"));
        // The saved file holds the icons whose pictures were not drawn as well, as drawing has no
        // part in what is written.
        QCOMPARE(mif::MifModel::read(saved).value().slotCount(), 762);
    }

    // Compression runs off the window's thread and touches only the icons
    // the user brought in.
    void compressingSaveCompressesOnlyAddedIcons()
    {
        // Adds one SVG to the theme pack, saves with compression switched on, and compares the
        // result slot by slot with the fixture.
        auto w = window();
        w->show();
        openPack(*w, copyOf(kTheme));
        w->setNextPath(kPhone + QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg"));
        click(w.get(), "Button3");
        child<QCheckBox>(w.get(), "CheckBox1")->setChecked(true);
        const QString saved = m_dir.filePath(QStringLiteral("compressed.mif"));
        w->setNextPath(saved);
        click(w.get(), "Button2");
        // The click returns while the compression is still running, so the message and the file
        // are looked at only after saving() has become false.
        QTRY_VERIFY_WITH_TIMEOUT(!w->saving(), 30000);
        QCOMPARE(m_messages.last(), QStringLiteral("Сохранение завершено"));
        // Once the save is over the window is back at rest: the break button is hidden and the
        // open button can be used again.
        QVERIFY(!child<QPushButton>(w.get(), "Button6")->isVisible());
        QVERIFY(child<QPushButton>(w.get(), "Button1")->isEnabled());
        // The tick is also kept in the settings and not just in the check box.
        QCOMPARE(m_app->settings.compressSvg, true);
        auto model = mif::MifModel::read(saved);
        QVERIFY(model.ok());
        QCOMPARE(model.value().slotCount(), 763);
        // The added icon follows the pack's own slots 0 to 761, so its index is 762.
        const QByteArray added = model.value().iconRecord(762)->payload;
        // Any of these four beginnings is accepted; they show that the payload is no longer the
        // text of the SVG file.
        QVERIFY(added.startsWith(QByteArray::fromHex("CC56FA03")) ||
                added.startsWith(QByteArray::fromHex("CD56FA03")) ||
                added.startsWith(QByteArray::fromHex("CE56FA03")) ||
                added.startsWith(QByteArray::fromHex("CF56FA03")));
        auto theme = mif::MifModel::read(kTheme);
        QVERIFY(theme.ok());
        for (int k = 0; k < 762; ++k) {
            // Slots without a record in the fixture are skipped, as they have no payload to
            // compare. The others must match byte for byte, compressed or not.
            if (theme.value().iconRecord(k))
                QCOMPARE(model.value().iconRecord(k)->payload,
                         theme.value().iconRecord(k)->payload);
        }
        QVERIFY(w->mifSaved());
    }

    // A refused picture keeps the old icon, says why, and the pack stays saved.
    void replaceRefusesWhatThePackCannotHold()
    {
        // The same refusals with the default language and with the English pack, because the
        // reason has to reach the user in the language of the window.
        for (const bool english : {false, true}) {
            auto w = window(english);
            w->show();
            openPack(*w, copyOf(kTheme));
            // Slot 289 holds an SVGB icon, drawn.
            const QPixmap before = child<QLabel>(w.get(), "TilePicture289")->pixmap();
            // Without a picture at the start, the comparison of cache keys at the end would not
            // show that the icon was kept.
            QVERIFY(!before.isNull());
            const QString svg =
                kPhone + QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg");
            // Two files refused for what they are and one slot refused for what it holds. The GIF
            // is no type a pack takes; the bitmap is one, but slot 289 is not a bitmap icon; slot
            // 13 refuses even a good SVG. Empty bytes mean that the SVG fixture is used. The
            // length is given for the bitmap because its zero bytes would otherwise end the
            // string.
            const struct
            {
                int tile;
                QByteArray bytes;
                QString reason;
            } cases[] = {
                {289, "GIF89a......", english ? "is not a picture a MIF can hold" : "не картинка"},
                {289, QByteArray("BM\0\0\0\0", 6),
                 english ? "only in place of a bitmap icon" : "только на месте растровой"},
                {13, {}, english ? "is a bitmap of the companion .mbm" : "растровая картинка из"},
            };
            for (const auto &c : cases) {
                QString file = svg;
                if (!c.bytes.isEmpty()) {
                    file = m_dir.filePath(QStringLiteral("picture"));
                    QFile f(file);
                    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    f.write(c.bytes);
                    f.close();
                }
                w->setNextPath(file);
                tileMenu(w.get(), c.tile, "N1");
                QVERIFY2(m_messages.last().contains(c.reason), qPrintable(m_messages.last()));
                QVERIFY2(!english || !windowtest::hasCyrillic(m_messages.last()),
                         qPrintable(m_messages.last()));
                // A refused replacement is no edit, so the pack does not count as changed.
                QVERIFY(w->mifSaved());
            }
            // Equal keys mean the very same pixmap, so the picture was not even drawn again.
            QCOMPARE(child<QLabel>(w.get(), "TilePicture289")->pixmap().cacheKey(),
                     before.cacheKey());
        }
    }

    // An NVG icon of the theme pack chosen for a new item: its picture is
    // what the item's window shows.
    void chosenNvgIconShowsInTheNewItem()
    {
        // Not shown here: picking an icon in the creation window brings the manager up, and
        // choosing one hides it again.
        auto w = window();
        const OpenReport opened = m_app->session.open(windowtest::kExample);
        QVERIFY2(opened.menuOpened,
                 qPrintable(messages::renderAll(opened.messages, QStringLiteral("\n"))));
        // Declared after the manager it points to, so it is destroyed before it.
        CreationWindow creation(*m_app, CreationWindow::Mode::Application);
        creation.setMifManager(w.get());
        creation.show();
        // Set before the pick button is clicked, as that click makes the manager open a pack.
        w->setNextPath(copyOf(kTheme));
        click(&creation, "ButtonMifPick");
        QTRY_VERIFY_WITH_TIMEOUT(!w->loading() && !w->tiles().isEmpty(), 60000);
        QVERIFY(child<QFrame>(w.get(), "Tile120")->toolTip().endsWith(".nvg"));
        QTest::mouseDClick(child<QFrame>(w.get(), "Tile120"), Qt::LeftButton); // Bluetooth
        QVERIFY(!w->isVisible());
        // Slot 120 has the id 16384 + 240 = 16624.
        QCOMPARE(child<QLineEdit>(&creation, "Edit7")->text(), QString::number(16384 + 2 * 120));
        const QImage shown = child<QLabel>(&creation, "Image1")->pixmap().toImage();
        QVERIFY(!shown.isNull());
        // The middle pixel is fully opaque, so the item shows a real picture and not one of the
        // transparent ones that some icons of this pack give.
        QCOMPARE(qAlpha(shown.pixel(shown.width() / 2, shown.height() / 2)), 255);
    }

    // Follows one pack from the pick button to the session: the chosen ids fill the fields, the
    // pack is staged in the session's list and in its temporary folder, and the StagedPacks line
    // keeps up with that list, also when it is changed from elsewhere or emptied by another
    // document.
    void chooseModeFillsTheNewItemAndStagesThePack()
    {
        auto w = window();
        const OpenReport opened = m_app->session.open(windowtest::kExample);
        QVERIFY2(opened.menuOpened,
                 qPrintable(messages::renderAll(opened.messages, QStringLiteral("\n"))));
        CreationWindow creation(*m_app, CreationWindow::Mode::Application);
        creation.setMifManager(w.get());
        creation.show();
        const QString mif = copyOf(kDesktop);

        w->setNextPath(mif);
        click(&creation, "ButtonMifPick");
        QTRY_VERIFY(!w->loading() && w->tiles().size() == 1);
        QVERIFY(w->chooseMode());
        QVERIFY(child<QLabel>(w.get(), "StaticText3")->text().startsWith(m_app->strings.str(142)));
        // The choose mode says which packs the session saves with the menu.
        QLabel *staged = child<QLabel>(w.get(), "StagedPacks");
        QVERIFY(staged->isVisible());
        QCOMPARE(staged->text(), m_app->strings.extra(QStringLiteral("TSVGForm.NothingStaged")));

        QTest::mouseDClick(child<QFrame>(w.get(), "Tile0"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        // The icon id goes to Edit7 and the mask id, one higher, to Edit6.
        QCOMPARE(child<QLineEdit>(&creation, "Edit7")->text(), QStringLiteral("16384"));
        QCOMPARE(child<QLineEdit>(&creation, "Edit6")->text(), QStringLiteral("16385"));
        QCOMPARE(child<QComboBox>(&creation, "Edit5")->currentText(), QFileInfo(mif).fileName());
        // The staged entry uses backslashes, as on the device; for the look into the temporary
        // folder below they are turned into slashes on a copy, since replace() changes the string
        // it is called on.
        const QString entry = QStringLiteral("Resource\\apps\\") + QFileInfo(mif).fileName();
        QCOMPARE(m_app->session.mifList(), QStringList{entry});
        QVERIFY(
            QFile::exists(QDir(m_app->temp.path()).filePath(QString(entry).replace('\\', '/'))));

        // With unsaved changes in the pack nothing is handed over.
        click(&creation, "ButtonMifPick");
        // No path was set for the second pick, as the pack is still open. N2 empties tile 0 but
        // keeps its slot, so the SVG added next becomes tile 1, the one double-clicked below.
        tileMenu(w.get(), 0, "N2");
        w->setNextPath(kPhone + QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg"));
        click(w.get(), "Button3");
        // Emptied first, so that an id handed over in spite of the unsaved changes would show up
        // in the field.
        child<QLineEdit>(&creation, "Edit7")->clear();
        QTest::mouseDClick(child<QFrame>(w.get(), "Tile1"), Qt::LeftButton);
        QCOMPARE(m_messages.last(), m_app->strings.str(155));
        QVERIFY(child<QLineEdit>(&creation, "Edit7")->text().isEmpty());
        QCOMPARE(m_app->session.mifList().size(), 1);
        QCOMPARE(staged->text(),
                 m_app->strings.extra(QStringLiteral("TSVGForm.Staged")).arg(entry));

        // A pack staged from elsewhere shows at once.
        const QString other = QStringLiteral("Resource\\apps\\other.mif");
        // Added to the session directly, past both windows, so the line can change only by
        // following the session.
        m_app->session.addMifListEntry(other, QStringLiteral("other.mif"));
        QCOMPARE(staged->text(), m_app->strings.extra(QStringLiteral("TSVGForm.Staged"))
                                     .arg(entry + QStringLiteral(", ") + other));

        // Another document stages nothing of the old one's, and the line says so.
        QVERIFY(m_app->session.open(windowtest::kRealMenu).menuOpened);
        QVERIFY(m_app->session.mifList().isEmpty());
        QCOMPARE(staged->text(), m_app->strings.extra(QStringLiteral("TSVGForm.NothingStaged")));
    }

    // Sends three kinds of file through openPath: a text file is refused, an SVG with no pack open
    // begins a new pack, and a MIF takes the place of whatever was open.
    void droppedPathsGoWhereTheirKindSays()
    {
        auto w = window();
        // The file does not exist on disk; the name alone is enough for the refusal.
        QVERIFY(!w->openPath(m_dir.filePath(QStringLiteral("notes.txt"))));
        QVERIFY(w->openPath(kPhone + QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg")));
        QCOMPARE(w->tiles().size(), 1);
        QCOMPARE(labelText(w.get(), 0), QStringLiteral("icon_id:16384"));
        // No pack was open, so the icon got a work folder of its own, and its id starts at 16384
        // as in a pack read from disk.
        QVERIFY(QFileInfo(w->workFolder()).fileName().startsWith(QStringLiteral("NewMif")));
        QVERIFY(w->openPath(copyOf(kDesktop)));
        // One tile again and not two: the opened pack replaced the new one and did not join it.
        // The wait is needed because a MIF loads asynchronously, unlike the single picture above.
        QTRY_VERIFY(!w->loading() && w->tiles().size() == 1);
        QCOMPARE(labelText(w.get(), 0), QStringLiteral("icon_id:16384"));
    }

    // A .nvg file opened or dropped joins the pack drawn; one that does not
    // decode says "NVG not sup" with the decoder's reason in its tooltip.
    void nvgFilesAreAddedDrawnOrExplained()
    {
        auto w = window();
        MifUnpacker unpacker;
        const QString icons = m_dir.filePath(QStringLiteral("theme-icons"));
        // The last argument picks the one icon to unpack, and its number returns in the file name,
        // Entry0123.nvg.
        QVERIFY(unpacker.unpack(kTheme, icons, 123)); // the help icon, a "?"
        const QString good = QDir(icons).filePath(QStringLiteral("Entry0123.nvg"));
        QVERIFY(QFile::exists(good));
        // The capital letters also check that the extension is recognised regardless of case.
        const QString broken = m_dir.filePath(QStringLiteral("broken.NVG"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        f.write(in.read(60)); // the header and part of the offsets
        f.close();

        QVERIFY(w->openPath(good));
        QVERIFY(w->openPath(broken));
        // The file that does not decode gets a tile too, so the user sees which one failed.
        QCOMPARE(w->tiles().size(), 2);
        const QLabel *drawn = child<QLabel>(w.get(), QStringLiteral("TilePicture0"));
        QVERIFY(!drawn->pixmap().isNull());
        QVERIFY(drawn->text().isEmpty());
        const QLabel *refused = child<QLabel>(w.get(), QStringLiteral("TilePicture1"));
        QVERIFY(refused->pixmap().isNull());
        QCOMPARE(refused->text(), QStringLiteral("NVG not sup"));
        const QString tip = child<QFrame>(w.get(), QStringLiteral("Tile1"))->toolTip();
        // The first line is followed by the decoder's reason, and nothing else comes after it.
        const QStringList lines = tip.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].contains(QStringLiteral("ends early")), qPrintable(tip));
    }

    // With the English pack the window shows no Russian text, in choose mode
    // too, nor its log after opening a pack.
    void englishPackLeavesNoRussianText()
    {
        // The window is checked three times, empty, with a pack and in choose mode, because each
        // state brings texts that the one before did not show.
        auto w = window(true);
        LanguageApplier applier(m_app->strings);
        w->show();
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        openPack(*w, copyOf(kDesktop));
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        const QString log = child<QPlainTextEdit>(w.get(), QStringLiteral("Memo1"))->toPlainText();
        // An empty log would pass the check for Russian text without showing anything.
        QVERIFY(!log.isEmpty());
        QVERIFY2(!windowtest::hasCyrillic(log), qPrintable(log));
        w->startChoosing(QStringLiteral("C:\\Resource\\Apps\\"),
                         MifManagerWindow::Caller::Creation);
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        for (const QString &m : m_messages)
            QVERIFY2(!windowtest::hasCyrillic(m), qPrintable(m));
    }

    // The unpacker's refusal of a file without icons reaches the user in the
    // interface language, and as the core wrote it without a pack.
    void refusedPackIsReportedInTheInterfaceLanguage()
    {
        // A file of zero bytes, which has no icons to find.
        const QString empty = m_dir.filePath(QStringLiteral("empty.mif"));
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        for (const bool english : {false, true}) {
            auto w = window(english);
            // Not opened through openPack, which insists on tiles; here the wait is just for the
            // loading to end.
            w->setNextPath(empty);
            click(w.get(), "Button1");
            QTRY_VERIFY_WITH_TIMEOUT(!w->loading(), 60000);
            QCOMPARE(m_messages.size(), 1);
            // The message has several lines. In English one of them must be the known sentence and
            // none may contain Cyrillic; without the pack the whole text must equal the unpacker's
            // own message.
            const QStringList lines = m_messages.first().split(QStringLiteral("\r\n"));
            if (english) {
                QVERIFY2(!windowtest::hasCyrillic(m_messages.first()),
                         qPrintable(m_messages.first()));
                QVERIFY(lines.contains(QStringLiteral("No icons were found in the MIF file!")));
            } else {
                QCOMPARE(m_messages.first(), messages::render(MifUnpacker::corruptedMessage(),
                                                              MessageLanguage::Russian));
            }
        }
    }
};

QTEST_MAIN(MifManagerWindowTest)
#include "mifmanagerwindow_qtest.moc"
