// flvpicker's window in a child process, started as the program's main() starts it.
//   startup                  show the window, print "SHOWN" once it is exposed
//   youku <address> <pages>  choose 优酷网 with the address on the clipboard, type the
//                            page count, click Analyze and wait for the button to
//                            come back; prints the run's wall time and the lists
//   youku-hidden <address> <pages>   the same with the window hidden (no painting)
//   tools <lines>            every list tool on Memo2 holding `lines` lines, each
//                            clicked on the full list and on half of it

#include "flvpicker/tform1.h"
#include "runnercommon.h"
#include "uikit/control.h"

#include <QClipboard>

using benchrun::say;

namespace {

QString memoText(int lines)
{
    QString text;
    text.reserve(qsizetype(lines) * 40);
    for (int n = 1; n <= lines; ++n)
        text += QStringLiteral("  仙剑奇侠传 第%1集$\"XMTAxNjM0%2\" \r\n").arg(n, 6, 10, QLatin1Char('0')).arg(n);
    return text;
}

int youku(TForm1 &w, const QString &address, const QString &pages)
{
    QGuiApplication::clipboard()->setText(address);
    uikit::control<QRadioButton>(&w, "RadioButton1")->click();
    uikit::control<QLineEdit>(&w, "Edit3")->setText(pages);
    bool ready = false;
    QObject::connect(&w, &TForm1::analyzeReady, [&] { ready = true; });
    QElapsedTimer t;
    t.start();
    uikit::control<QPushButton>(&w, "Button1")->click();
    if (!benchrun::waitUntil([&] { return ready; }, 600))
        return 3;
    const double wall = double(t.nsecsElapsed()) / 1e9;
    say("WALL", wall);
    say("MEMO1", double(uikit::control<uikit::TextBox>(&w, "Memo1")->lines().size()));
    const QStringList lines = uikit::control<uikit::TextBox>(&w, "Memo2")->lines();
    say("MEMO2", double(lines.size()));
    say("FAILED", double(lines.count(QStringLiteral("此片已经删除或采集出错!请手动检查!"))));
    say("LAST", lines.isEmpty() ? QByteArray() : lines.last().toUtf8());
    say("EDIT1", uikit::control<QLineEdit>(&w, "Edit1")->text().toUtf8());
    say("RSS", double(benchrun::maxRssKb()));
    return 0;
}

int tools(TForm1 &w, int lines)
{
    uikit::control<QLineEdit>(&w, "Edit2")->setText(QStringLiteral("xmta"));
    uikit::control<QLineEdit>(&w, "Edit4")->setText(QStringLiteral("xmta"));
    uikit::control<QLineEdit>(&w, "Edit5")->setText(QStringLiteral("YMTA"));
    uikit::TextBox *memo2 = uikit::control<uikit::TextBox>(&w, "Memo2");
    const char *const all[] = {"Button2", "Button3", "Button4", "Button5", "Button6"};
    for (int size : {lines / 2, lines}) {
        const QString text = memoText(size);
        for (const char *tool : all) {
            QPushButton *button = uikit::control<QPushButton>(&w, tool);
            double best = 1e9;
            for (int rep = 0; rep < 3; ++rep) {
                memo2->setText(text);
                QCoreApplication::processEvents();
                QElapsedTimer t;
                t.start();
                button->click();
                // The box is repainted before the user sees the result.
                QCoreApplication::processEvents();
                best = std::min(best, double(t.nsecsElapsed()) / 1e9);
            }
            say(QByteArray("TOOL_") + tool + "_" + QByteArray::number(size), best);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TForm1 w;
    if (!benchrun::showAndWait(w))
        return 4;
    say("SHOWN", QByteArray());
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("startup"))
        return 0;
    if (mode == QLatin1String("youku") && args.size() == 3)
        return youku(w, args[1], args[2]);
    // The same run with the window hidden: what the run costs without painting.
    if (mode == QLatin1String("youku-hidden") && args.size() == 3) {
        w.hide();
        return youku(w, args[1], args[2]);
    }
    if (mode == QLatin1String("tools") && args.size() == 2)
        return tools(w, args[1].toInt());
    std::fprintf(stderr, "usage: %s startup | youku <address> <pages> | tools <lines>\n", argv[0]);
    return 2;
}
