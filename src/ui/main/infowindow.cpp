#include "ui/main/infowindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace InfoWindow {

QString aboutText()
{
    return QStringLiteral("Quillon %version%\n"
                          "Редактор главного меню телефонов Nokia S60 / Symbian: файлов "
                          "matrixmenudata.xml и appshelldata.xml, списков скрытых приложений "
                          "101F8847.txt, файлов локализации *.dtd и пакетов иконок *.mif.\n\n"
                          "Программа не разбирает меню в дерево: ваше форматирование и комментарии "
                          "сохраняются как есть.")
        .replace(QStringLiteral("%version%"), QStringLiteral("1.23b"));
}

QString helpText()
{
    return QStringLiteral(
        "Где лежат файлы меню\n"
        "Меню-матрица (S60 5th edition, Symbian^3, Anna, Belle): "
        "C:\\Private\\200113dd\\content\\matrixmenudata.xml, в прошивке - "
        "Z:\\Private\\200113dd\\content\\.\n"
        "Старое меню appshell (S60 3rd edition): "
        "C:\\private\\101F4CD2\\Content\\appshelldata.xml.\n"
        "Список скрытых приложений: \\Private\\10202be9\\101F8847.txt.\n"
        "Названия папок на разных языках: файлы matrixmenudata.dtd (appshelldata.dtd) в папках "
        "с номерами языков (01 - English, 16 - Русский ...).\n\n"
        "Как открыть\n"
        "- кнопка \"Открыть файл\" или меню Файл;\n"
        "- перетащите в окно файл меню, mif-иконку, папку с распакованной прошивкой "
        "(ROFS) или zip-архив с файлами телефона;\n"
        "- введите путь в строку вверху и нажмите Enter.\n\n"
        "После сохранения\n"
        "1. Завершите процесс меню на телефоне (или выключите телефон).\n"
        "2. Скопируйте сохранённые файлы на их места в телефоне.\n"
        "3. После изменения 101F8847.txt перезагрузите телефон.\n\n"
        "Клавиши\n"
        "Стрелки - выбор иконки (в режиме захвата, красная рамка, - перемещение).\n"
        "Enter - переключить обычную/красную рамку.\n"
        "Ctrl+Enter или двойной щелчок - открыть папку.\n"
        "Backspace - на уровень вверх (^up).\n"
        "Ctrl+щелчок, рамка мышью - выбрать несколько иконок.\n"
        "Shift+F12 или клавиша меню - контекстное меню иконки.\n"
        "Ctrl+R - перечитать файл, Ctrl+S - сохранить, Alt+X - закрыть файл.\n"
        "Tab - перейти из строки пути к сетке иконок и обратно.\n"
        "Esc - закрыть дополнительное окно.");
}

QString hiddenUidHelpText()
{
    return QStringLiteral(
        "В файле 101F8847.txt два списка UID'ов через запятую.\n"
        "Ключ 0x8: на телефонах с меню-матрицей - приложения, скрытые отовсюду; "
        "на старых (appshell) - скрытые из меню.\n"
        "Ключ 0xa (только меню-матрица): приложения, скрытые только из меню.\n"
        "Файл лежит в \\Private\\10202be9\\ (в прошивке Z:\\Private\\10202be9\\101F8847.txt); "
        "телефон читает только первые 255 символов каждого списка.\n\n"
        "Вместо списка можно скрыть приложение, положив его ярлык в папку "
        "с flags=\"hidden\" в файле меню.");
}

QString newItemHelpText()
{
    return QStringLiteral(
        "Иконка пункта меню\n"
        "icon_skin_major_id и icon_skin_minor_id - номера иконки в теме телефона.\n"
        "icon_file - mif-файл с иконками (например z:\\resource\\apps\\matrixmenudata.mif).\n"
        "icon_id - номер иконки в mif-файле (первая иконка - 16384), "
        "mask_id - номер её маски, всегда icon_id + 1.");
}

namespace {

QPixmap smiley()
{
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
    p.drawArc(13, 16, 22, 20, 200 * 16, 140 * 16);
    return pm;
}

} // namespace

QWidget *show(QWidget *mainWindow, int tag, const QString &textOverride, const QString &checkText,
              std::function<void(QAbstractButton *)> checkForUpdate)
{
    auto *w = new QWidget(mainWindow, Qt::Window);
    w->setObjectName(QStringLiteral("InfoWindow"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("Quillon"));
    w->setWindowOpacity(230.0 / 255.0);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Inactive, QPalette::Highlight));
    w->setPalette(pal);
    w->setAutoFillBackground(true);

    QString content = textOverride;
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("%version%"), QStringLiteral("1.23b"));
    if (content.isEmpty()) {
        switch (tag) {
        case 1:
            content = helpText();
            break;
        case 2:
            content = hiddenUidHelpText();
            break;
        case 3:
            content = newItemHelpText();
            break;
        default:
            content = aboutText();
            break;
        }
    }
    auto *memo = new QPlainTextEdit(w);
    memo->setObjectName(QStringLiteral("infoMemo"));
    memo->setReadOnly(true);
    memo->setPlainText(content);
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { color: green; font-weight: bold; }"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    if (height > avail.height())
        height = avail.height() - 100;
    memo->resize(585, height);
    if (tag == 0 && checkForUpdate) {
        auto *check = new QPushButton(checkText, w);
        check->setObjectName(QStringLiteral("CheckUpdButton"));
        check->setGeometry(0, height + 2, 300, 26);
        QObject::connect(check, &QPushButton::clicked, w,
                         [check, checkForUpdate] { checkForUpdate(check); });
        height += 30;
    }
    w->setGeometry(avail.right() - 640 + 1, avail.top(), 640, height);
    w->show();
    return w;
}

} // namespace InfoWindow
