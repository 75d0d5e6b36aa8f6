// The start-up benchmark's floor: a bare Qt Widgets program that shows a window
// with the main menu's controls (two group boxes, four push buttons, eight
// radio buttons and a label), in the same fonts, places and flags, and nothing
// else: no shell, no settings, no icons, no recipe store.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {

QFont CourierBold(double points)
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QWidget window(nullptr,
                   Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Larderwick Recipe File Menu"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // The menu's pixels at 96 DPI.
    window.setGeometry(141, 215, 473, 302);
    window.setFixedSize(473, 302);

    QGroupBox tasks(QStringLiteral("Manage Recipes"), &window);
    tasks.setGeometry(8, 8, 305, 225);
    tasks.setFont(CourierBold(12));
    const char* taskCaptions[] = {"Add A Recipe", "View/Edit A Recipe", "Delete A Recipe", "Quit"};
    QPushButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QPushButton(QString::fromLatin1(taskCaptions[i]), &tasks);
        buttons[i]->setGeometry(16, 24 + 48 * i, 273, 41);
        buttons[i]->setFont(CourierBold(12));
    }
    QObject::connect(buttons[3], &QPushButton::clicked, &application, &QApplication::quit);

    QGroupBox dishTypes(QStringLiteral("Dish Type"), &window);
    dishTypes.setGeometry(320, 8, 145, 225);
    dishTypes.setFont(CourierBold(12));
    const char* dishCaptions[] = {"Appetizer", "Breads", "Dessert",   "Drinks",
                                  "Entrees",   "Ethnic", "Side Dish", "Vegetable"};
    for (int i = 0; i < 8; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(dishCaptions[i]), &dishTypes);
        option->setGeometry(8, 24 + 24 * i, 129, 25);
        option->setFont(CourierBold(11.25));
    }

    QLabel label(QStringLiteral("You must select a Dish Type before you select an option."), &window);
    label.setGeometry(8, 240, 457, 49);
    label.setFont(CourierBold(15.75));
    label.setWordWrap(true);

    buttons[0]->setFocus();
    window.show();
    return application.exec();
}
