// A bare Qt window with a menu bar: the yardstick for Glimmerwick's start-up time.
#include <QApplication>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    auto* bar = new QMenuBar(&window);
    bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Exit"), &app, &QApplication::quit);
    window.resize(306, 124);
    window.show();
    return QApplication::exec();
}
