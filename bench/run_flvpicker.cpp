// flvpicker's window in a child process, started as the program's main() starts it.
//   startup                  show the window, print "SHOWN" once it is exposed
//   youku <address> <pages>  choose 优酷网 with the address on the clipboard, type the
//                            page count, click Analyze and wait for the button to
//                            come back; prints the run's wall time and the lists
//   youku-hidden <address> <pages>   the same with the window hidden (no painting)
//   tools <lines>            every list tool on Memo2 holding `lines` lines, each
//                            clicked on the full list and on half of it

#include "bench/runnercommon.h"
#include "flvpicker/tform1.h"
#include "uikit/textbox.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

using benchrun::ctl;
using benchrun::say;
using MemoBox = uikit::TextBox;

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
    ctl<QRadioButton>(w, "RadioButton1")->click();
    ctl<QLineEdit>(w, "Edit3")->setText(pages);
    bool ready = false;
    QObject::connect(&w, &TForm1::analyzeReady, [&] { ready = true; });
    QElapsedTimer t;
    t.start();
    ctl<QPushButton>(w, "Button1")->click();
    if (!benchrun::waitUntil([&] { return ready; }, 600))
        return 3;
    benchrun::showAll();
    const double wall = double(t.nsecsElapsed()) / 1e9;
    say("WALL", wall);
    say("MEMO1", double(ctl<MemoBox>(w, "Memo1")->lines().size()));
    const QStringList lines = ctl<MemoBox>(w, "Memo2")->lines();
    say("MEMO2", double(lines.size()));
    say("FAILED", double(lines.count(QStringLiteral("此片已经删除或采集出错!请手动检查!"))));
    say("LAST", lines.isEmpty() ? QByteArray() : lines.last().toUtf8());
    say("EDIT1", ctl<QLineEdit>(w, "Edit1")->text().toUtf8());
    say("RSS", double(benchrun::maxRssKb()));
    return 0;
}

int tools(TForm1 &w, int lines)
{
    ctl<QLineEdit>(w, "Edit2")->setText(QStringLiteral("xmta"));
    ctl<QLineEdit>(w, "Edit4")->setText(QStringLiteral("xmta"));
    ctl<QLineEdit>(w, "Edit5")->setText(QStringLiteral("YMTA"));
    MemoBox *memo2 = ctl<MemoBox>(w, "Memo2");
    const int sizes[] = {lines / 2, lines};
    const QString texts[] = {memoText(sizes[0]), memoText(sizes[1])};
    for (const char *name : {"Button2", "Button3", "Button4", "Button5", "Button6"}) {
        QPushButton *button = ctl<QPushButton>(w, name);
        // In pairs, processor time of the window's thread; the box is filled outside
        // the timing, and repainted inside it, before the user sees the result.
        auto call = [&](int i) -> benchtiming::TimedCall {
            return [&, i] {
                memo2->setText(texts[i]);
                benchrun::settle();
                return benchtiming::cpuOf([&] {
                    button->click();
                    benchrun::settle();
                });
            };
        };
        benchrun::sayPairs(name, sizes, call(0), call(1));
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
    if (mode == QLatin1String("tools") && args.size() == 2) {
        benchrun::pinWhenAsked();
        return tools(w, args[1].toInt());
    }
    std::fprintf(stderr, "usage: %s startup | youku <address> <pages> | tools <lines>\n", argv[0]);
    return 2;
}
