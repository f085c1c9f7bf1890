// Starts the window as the program does, clicks one "采集" and closes the window as
// soon as the collection first lets the window handle input. Prints the episode box
// as the run left it and ends with the event loop's status.
//   reelgather_closeprobe Command1|Command2|-      ("-": close without collecting)

#include "reelgather/form1.h"
#include "reelgather/textbox.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Command1");
    reel::Form1 window;
    window.show();

    QObject::connect(&window, &reel::Form1::collectionFinished, &window, [&](const QString &finished) {
        const char *box = finished == QLatin1String("Command1") ? "Text2" : "Text5";
        const QByteArray text = window.findChild<reel::TextBox *>(QLatin1String(box))->text().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
    });

    if (auto *button = window.findChild<QPushButton *>(command))
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&window, "close", Qt::QueuedConnection);
    return app.exec();
}
