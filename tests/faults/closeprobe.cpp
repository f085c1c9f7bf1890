// Starts one program's window as its main() does, begins a run, and closes the window
// while the run is still going. The test watching it expects the process to end with
// status 0 and nothing on standard error.
//
//   faults_closeprobe flvpicker ADDRESS [close|button8]
//   faults_closeprobe clipharvest-sina|clipharvest-feed|clipharvest-generate ADDRESS
//   faults_closeprobe clipharvest-generate-parallel ADDRESS
//       (six episode lines for 优酷's 生成, ADDRESS with "%1" for the episode number)
//   faults_closeprobe reelgather ADDRESS
//       Starts a run on ADDRESS, prints "running", and closes the window when a line
//       arrives on standard input: with its close box, or for flvpicker with "button8"
//       with its exit button. The run may be waiting on a server that never answers.
//       With "wm" in place of "close" it prints "running" and the window's X11 id and
//       leaves the closing to the window manager (the test, on an X server).
//   faults_closeprobe reelgather-yield Command1|Command2|-
//       Clicks that "采集" ("-": none) and closes the window as soon as the collection
//       first lets the window handle input. Prints the episode box as the run left it.
//
// The probe reaches the windows' controls by their designer names only, as a user
// reaches them by sight.

#include "clipharvest/form1.h"
#include "flvpicker/tform1.h"
#include "reelgather/form1.h"
#include "uikit/control.h"
#include "uikit/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using uikit::control;

namespace {

int closeAtFirstYield(const QString &command)
{
    reelgather::Form1 window;
    window.show();
    QObject::connect(&window, &reelgather::Form1::collectionFinished, &window, [&](const QString &finished) {
        const char *box = finished == QLatin1String("Command1") ? "Text2" : "Text5";
        try {
            const QByteArray text = control<uikit::TextBox>(&window, box)->text().toUtf8();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fflush(stdout);
        } catch (const std::logic_error &missing) {
            // No exception may cross the event loop; report it as main() does.
            std::fprintf(stderr, "closeprobe: %s\n", missing.what());
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
    if (command != QLatin1String("-"))
        QMetaObject::invokeMethod(control<QPushButton>(&window, command.toLatin1().constData()), "click",
                                  Qt::QueuedConnection);
    // Queued behind the click: it is handled at the collection's first yield.
    QMetaObject::invokeMethod(&window, "close", Qt::QueuedConnection);
    return QApplication::exec();
}

int closeOnInput(const QByteArray &program, const QString &address, const QByteArray &how)
{
    std::unique_ptr<QWidget> window;
    QPushButton *start = nullptr;
    QPushButton *exitButton = nullptr;
    if (program == "flvpicker") {
        auto w = std::make_unique<TForm1>();
        QGuiApplication::clipboard()->setText(address);
        w->show();
        control<QRadioButton>(w.get(), "RadioButton1")->click();
        control<QLineEdit>(w.get(), "Edit3")->setText(QStringLiteral("1"));
        start = control<QPushButton>(w.get(), "Button1");
        if (how == "button8")
            exitButton = control<QPushButton>(w.get(), "Button8");
        window = std::move(w);
    } else if (program.startsWith("clipharvest")) {
        auto w = std::make_unique<clipharvest::Form1>();
        w->show();
        if (program == "clipharvest-sina") {
            control<uikit::TextBox>(w.get(), "Text8")->setText(address);
            start = control<QPushButton>(w.get(), "Command6");
        } else if (program == "clipharvest-feed") {
            control<uikit::TextBox>(w.get(), "Text5")->setText(address);
            control<QRadioButton>(w.get(), "Option1")->click();
            start = control<QPushButton>(w.get(), "Command5");
        } else if (program == "clipharvest-generate") {
            control<uikit::TextBox>(w.get(), "Text22")->setText(QStringLiteral("一$%1\r\n二$%1\r\n").arg(address));
            start = control<QPushButton>(w.get(), "Command24");
            start->setEnabled(true);
        } else if (program == "clipharvest-generate-parallel") {
            QString lines;
            for (int n = 1; n <= 6; ++n)
                lines += QStringLiteral("第%1集$").arg(n) + QString(address).arg(n) + QStringLiteral("\r\n");
            control<uikit::TextBox>(w.get(), "Text22")->setText(lines);
            start = control<QPushButton>(w.get(), "Command24");
            start->setEnabled(true);
        } else {
            return 2;
        }
        window = std::move(w);
    } else if (program == "reelgather") {
        auto w = std::make_unique<reelgather::Form1>();
        w->show();
        control<QLineEdit>(w.get(), "Text1")->setText(address);
        start = control<QPushButton>(w.get(), "Command1");
        window = std::move(w);
    } else {
        return 2;
    }
    if (how != "close" && how != "wm" && !exitButton)
        return 2;
    if (how == "wm") {
        QMetaObject::invokeMethod(start, "click", Qt::QueuedConnection);
        std::printf("running %llu\n", static_cast<unsigned long long>(window->winId()));
        std::fflush(stdout);
        const int status = QApplication::exec();
        window.reset();
        return status;
    }

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, window.get(), [&] {
        input.setEnabled(false);
        if (exitButton)
            exitButton->click();
        else
            window->close();
    });
    QMetaObject::invokeMethod(start, "click", Qt::QueuedConnection);
    std::puts("running");
    std::fflush(stdout);
    const int status = QApplication::exec();
    window.reset();
    return status;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QByteArray program = argv[1];
    try {
        if (program == "reelgather-yield")
            return closeAtFirstYield(QString::fromLocal8Bit(argv[2]));
        return closeOnInput(program, QString::fromLocal8Bit(argv[2]), argc > 3 ? QByteArray(argv[3]) : "close");
    } catch (const std::logic_error &missing) {
        // A control that lost its designer name: say which, rather than hang or crash.
        std::fprintf(stderr, "closeprobe: %s\n", missing.what());
        return 3;
    }
}
