/*
 * Shows a tool-style window of read-only text beside three drawn faces and returns without waiting
 * for it to close. show() takes the caller's text or, when that is empty, looks up the built-in
 * one through textKey(), then fills in the version. The height grows from that text step by step:
 * estimated from its line count, capped to the screen, then extended for the optional button, so
 * the order of these steps matters.
 */
#include "ui/main/infowindow.h"

#include "base/version.h"
#include "options/languagepack.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace InfoWindow {

QString textKey(int tag)
{
    // Tags other than the three help texts show the about text.
    static const char *const keys[] = {"InfoWindow.About", "InfoWindow.Help",
                                       "InfoWindow.HiddenHelp", "InfoWindow.NewItemHelp"};
    return QString::fromLatin1(keys[tag >= 1 && tag <= 3 ? tag : 0]);
}

namespace {

QPixmap smiley()
{
    // A new pixmap's pixels are uninitialised, so it is cleared before painting.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 214, 0));
    p.setPen(QPen(QColor(120, 80, 0), 2));
    p.drawEllipse(3, 3, 42, 42);
    p.setBrush(QColor(60, 40, 0));
    p.drawEllipse(15, 15, 5, 7);
    p.drawEllipse(28, 15, 5, 7);
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 200 and sweeps 140 to 340, the lower
    // side, which makes the smile.
    p.drawArc(13, 16, 22, 20, 200 * 16, 140 * 16);
    return pm;
}

} // namespace

QWidget *show(QWidget *mainWindow, int tag, const QString &textOverride, const QString &checkText,
              std::function<void(QAbstractButton *)> checkForUpdate)
{
    auto *w = new QWidget(mainWindow, Qt::Window);
    w->setObjectName(QStringLiteral("InfoWindow"));
    // Closing deletes the window, so a kept copy of the returned pointer dangles unless it is a
    // QPointer.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("Quillon"));
    w->setWindowOpacity(230.0 / 255.0);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Inactive, QPalette::Highlight));
    w->setPalette(pal);
    w->setAutoFillBackground(true);

    QString content = textOverride;
    if (content.isEmpty()) {
        LanguagePack builtIn;
        builtIn.loadBuiltIn();
        content = builtIn.extra(textKey(tag));
    }
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("%version%"), QStringLiteral(QUILLON_VERSION));
    auto *memo = new QPlainTextEdit(w);
    memo->setObjectName(QStringLiteral("infoMemo"));
    memo->setReadOnly(true);
    memo->setPlainText(content);
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { color: green; font-weight: bold; }"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Adds a third for wrapped lines: 10 line breaks give 12 lines, then 12 + 4 = 16 line spacings
    // plus 20 pixels.
    const int lines = int(content.count(QLatin1Char('\n'))) + 2;
    const int textHeight = memo->fontMetrics().lineSpacing() * (lines + lines / 3) + 20;
    int height = tag == 2 ? 325 : textHeight;
    memo->setGeometry(0, 0, 585, height);
    const QPixmap face = smiley();
    for (int i = 0; i < 3; ++i) {
        auto *lol = new QLabel(w);
        lol->setObjectName(QStringLiteral("lol%1").arg(i + 1));
        lol->setPixmap(face);
        lol->setGeometry(590, 2 + i * (face.height() + 2), face.width(), face.height());
    }
    const QRect avail = mainWindow && mainWindow->screen()
                            ? mainWindow->screen()->availableGeometry()
                            : QRect(0, 0, 1280, 800);
    // With 800 available, 900 becomes 700 but 780 stays.
    if (height > avail.height())
        height = avail.height() - 100;
    memo->resize(585, height);
    if (tag == 0 && checkForUpdate) {
        auto *check = new QPushButton(checkText, w);
        check->setObjectName(QStringLiteral("CheckUpdButton"));
        check->setGeometry(0, height + 2, 300, 26);
        // The lambda owns a copy of the callback, as this call returns before any click.
        QObject::connect(check, &QPushButton::clicked, w,
                         [check, checkForUpdate] { checkForUpdate(check); });
        height += 30;
    }
    // QRect::right() is left + width - 1, hence the + 1 to sit flush with the right edge.
    w->setGeometry(avail.right() - 640 + 1, avail.top(), 640, height);
    w->show();
    return w;
}

} // namespace InfoWindow
