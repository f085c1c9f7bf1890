/*
 * Builds the QApplication before the window, as Qt widgets require, then runs the event loop.
 */
#include "clipharvest/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("clipharvest"));
    clipharvest::Form1 window;
    window.show();
    return app.exec();
}
