// Starts one program's window as its main() does, begins a run on the address given,
// and closes the window when a line arrives on standard input. The test watching it
// expects the process to end within moments with status 0 and nothing on standard
// error, although the run may be waiting on a server that never answers.
//   faults_closeprobe flvpicker|clipharvest-sina|clipharvest-feed|clipharvest-generate|reelgather ADDRESS

#include "clipharvest/form1.h"
#include "clipharvest/textbox.h"
#include "uikit/control.h"
#include "../../flvpicker/tform1.h"
#include "../../reelgather/form1.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QByteArray program = argv[1];
    const QString address = QString::fromLocal8Bit(argv[2]);

    std::unique_ptr<QWidget> window;
    QPushButton *start = nullptr;
    if (program == "flvpicker") {
        auto w = std::make_unique<TForm1>();
        QGuiApplication::clipboard()->setText(address);
        w->show();
        w->findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->click();
        w->Edit3->setText(QStringLiteral("1"));
        start = w->Button1;
        window = std::move(w);
    } else if (program.startsWith("clipharvest")) {
        auto w = std::make_unique<clipharvest::Form1>();
        w->show();
        if (program == "clipharvest-sina") {
            uikit::control<clipharvest::TextBox>(w.get(), "Text8")->setText(address);
            start = uikit::control<QPushButton>(w.get(), "Command6");
        } else if (program == "clipharvest-feed") {
            uikit::control<clipharvest::TextBox>(w.get(), "Text5")->setText(address);
            uikit::control<QRadioButton>(w.get(), "Option1")->click();
            start = uikit::control<QPushButton>(w.get(), "Command5");
        } else {
            uikit::control<clipharvest::TextBox>(w.get(), "Text22")->setText(QStringLiteral("一$%1\r\n二$%1\r\n").arg(address));
            uikit::control<QPushButton>(w.get(), "Command24")->setEnabled(true);
            start = uikit::control<QPushButton>(w.get(), "Command24");
        }
        window = std::move(w);
    } else if (program == "reelgather") {
        auto w = std::make_unique<reel::Form1>();
        w->show();
        w->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(address);
        start = w->findChild<QPushButton *>(QStringLiteral("Command1"));
        window = std::move(w);
    } else {
        return 2;
    }

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, window.get(), [&] {
        input.setEnabled(false);
        window->close();
    });
    QMetaObject::invokeMethod(start, "click", Qt::QueuedConnection);
    std::puts("running");
    std::fflush(stdout);
    const int status = app.exec();
    window.reset();
    return status;
}
