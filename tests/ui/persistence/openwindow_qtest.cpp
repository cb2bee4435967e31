// Drives the small open window "fr" (offscreen) by its controls' object names.
#include "options/languagepack.h"
#include "ui/options/languageapplier.h"
#include "ui/persistence/openwindow.h"
#include "ui/windowtestsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace windowtest;

// Each slot builds its own pack and window, so no state passes between the tests; a lambda takes
// the place of the code that would open the chosen file.
class OpenWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void okOpensTheTypedPathAndCloses()
    {
        LanguagePack strings;
        strings.loadBuiltIn();
        QStringList opened;
        OpenWindow fr(nullptr, strings, QStringLiteral("/nowhere"), [&](const QString &path) {
            opened << path;
            return true;
        });
        fr.show();
        // The two leading spaces must be gone by the time the callback gets the path, as the list
        // below is compared with the bare kExample.
        control<QLineEdit>(&fr, "Edit")->setText(QStringLiteral("  ") + kExample);
        QTest::mouseClick(control<QPushButton>(&fr, "Ok"), Qt::LeftButton);
        // Comparing the whole list also fails if the callback ran twice or not at all.
        QCOMPARE(opened, QStringList{kExample});
        QVERIFY(!fr.isVisible());
        QCOMPARE(fr.result(), int(QDialog::Accepted));
    }

    void englishPackLeavesNoRussianText()
    {
        LanguagePack english;
        QVERIFY(chooseEnglishPack(english));
        // Locals are destroyed in reverse order, so the applier outlives the window and the pack
        // outlives both.
        LanguageApplier applier(english);
        OpenWindow fr(nullptr, english, kExample, [](const QString &) { return false; });
        fr.show();
        // Blank captions would pass the Cyrillic check below, so two texts are first matched with
        // their pack entries.
        QCOMPARE(fr.windowTitle(), english.str(4));
        QCOMPARE(control<QPushButton>(&fr, "Bt2")->text(), english.str(90));
        // The file and folder choosers' titles are no widgets of the window.
        const QStringList russian =
            cyrillicTexts(shownTexts(&fr) << english.own(LanguagePack::Own::OpenFileDialog)
                                          << english.own(LanguagePack::Own::OpenFolderDialog));
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));
    }
};

QTEST_MAIN(OpenWindowTest)
#include "openwindow_qtest.moc"
