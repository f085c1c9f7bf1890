// Runs the window exactly as the program does, starts a Youku run on the address
// given, and closes the window (close box or "退      出") when a line arrives on
// standard input. The test watching it expects the process to end at once with
// status 0 although the run still waits on a server that never answers.

#include "flvpicker/tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSocketNotifier>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TForm1 Form1;
    Form1.show();
    if (argc < 3)
        return 2;
    const bool byButton = QByteArray(argv[2]) == "button8";

    QGuiApplication::clipboard()->setText(QString::fromLocal8Bit(argv[1]));
    Form1.findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->click();
    Form1.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("1"));
    Form1.findChild<QPushButton *>(QStringLiteral("Button1"))->click();

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &Form1, [&] {
        input.setEnabled(false);
        if (byButton)
            Form1.findChild<QPushButton *>(QStringLiteral("Button8"))->click();
        else
            Form1.close();
    });
    std::puts("running");
    std::fflush(stdout);
    return app.exec();
}
