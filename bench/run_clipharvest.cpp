// clipharvest's window in a child process, started as the program's main() starts it.
//   startup                   show the window, print "SHOWN" once it is exposed
//   site56 <address>          "５６专辑": "正序", then "生成" on its lines
//   reverse56 <address>       "５６专辑": "反序"
//   feedrev <address>         "优酷": "反" and the feed collector
//   tudourev <address>        "豆单助手": "反序" and "提交分析"
//   tools <lines>             joiner, its reversal and the three trimming commands on
//                             `lines` lines and on half as many
// Box texts are reported as SHA-1 sums, "BOX <name> <sum> <lines>".

#include "bench/runnercommon.h"
#include "clipharvest/form1.h"
#include "uikit/messagebox.h"
#include "uikit/textbox.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <vector>

using benchrun::ctl;
using benchrun::say;
using clipharvest::Form1;
using uikit::TextBox;

namespace {

void box(const char *name, const QString &text)
{
    // The last figure counts line breaks, so text after the final one is not included: "a\r\nb"
    // reports 1. The sum covers the UTF-8 bytes, line ends included, so a changed line end changes
    // it too.
    say(QByteArray("BOX ") + name,
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex() + ' '
            + QByteArray::number(text.count(QStringLiteral("\r\n"))));
}

template<typename Click>
double timed(Click click)
{
    QElapsedTimer t;
    t.start();
    click();
    // Called before the clock is read, so the wall time includes it and not just the click.
    benchrun::showAll();
    return double(t.nsecsElapsed()) / 1e9;
}

// The processor time the window's thread spent on the click and its repaint.
template<typename Click>
double cpuTimed(Click click)
{
    // Time this thread spends asleep, waiting for a reply for instance, adds nothing here although
    // timed() counts it. Work done on other threads is left out too.
    const double start = benchrun::threadCpuSeconds();
    click();
    QCoreApplication::processEvents();
    return benchrun::threadCpuSeconds() - start;
}

TextBox *text(const Form1 &w, const char *name)
{
    return ctl<TextBox>(w, name);
}
void click(const Form1 &w, const char *name)
{
    // Looking the control up as QAbstractButton lets one helper press both the Command buttons and
    // the Option choices.
    ctl<QAbstractButton>(w, name)->click();
}
void tab(const Form1 &w, int index)
{
    ctl<QTabWidget>(w, "SSTab1")->setCurrentIndex(index);
}

QString lines(int n, const QString &pattern)
{
    QString text;
    // A line takes the pattern's length plus the digits of its number, since "\r\n" fills the
    // place of the two characters of "%1". The 8 extra therefore cover numbers of up to eight
    // digits without a reallocation.
    text.reserve(qsizetype(n) * (pattern.size() + 8));
    for (int i = 1; i <= n; ++i)
        text += pattern.arg(i) + QStringLiteral("\r\n");
    return text;
}

int tools(Form1 &w, int count)
{
    tab(w, Form1::TabSegments);
    const int sizes[] = {count / 2, count};
    QString ids[2], flash[2];
    for (int i = 0; i < 2; ++i) {
        ids[i] = lines(sizes[i], QStringLiteral("n_v19_/c28_/17_/12_/prisonbreak_/1190099261_909_/%1"));
        flash[i] = lines(sizes[i], QStringLiteral("http://www.56.com/n_v19_/c28_/17_/12_/%1.swf"));
    }
    struct Tool {
        const char *name;
        std::function<void(int)> prepare;
    } const all[] = {
        {"Command8",
         [&](int i) {
             text(w, "Text12")->setText(ids[i]);
             text(w, "Text13")->setText(QString());
         }},
        {"Command12",
         [&](int i) {
             text(w, "Text12")->setText(ids[i]);
             text(w, "Text13")->setText(QString());
         }},
        {"Command26", [&](int i) { text(w, "Text13")->setText(ids[i]); }},
        {"Command18",
         [&](int i) {
             text(w, "Text16")->setText(flash[i]);
             text(w, "Text19")->setText(QStringLiteral("/"));
         }},
        {"Command19",
         [&](int i) {
             text(w, "Text16")->setText(flash[i]);
             text(w, "Text20")->setText(QStringLiteral(".swf"));
         }},
        {"Command15",
         [&](int i) {
             text(w, "Text16")->setText(flash[i]);
             text(w, "Text19")->setText(QStringLiteral("/"));
             text(w, "Text20")->setText(QStringLiteral(".swf"));
         }},
    };
    for (const Tool &tool : all) {
        // In pairs, processor time of the window's thread; the boxes are filled
        // outside the timing. The time counts until the user could see every line
        // (the joiners append theirs): a box paces its repaints and shows appended
        // lines at the next one, which came inside one timing and after another,
        // depending on how long ago the last command had ended.
        auto call = [&](int i) -> benchtiming::TimedCall {
            return [&, i] {
                tool.prepare(i);
                benchrun::settleHeld();
                return benchtiming::cpuOf([&] {
                    click(w, tool.name);
                    benchrun::showAll();
                    benchrun::settle();
                });
            };
        };
        benchrun::sayPairs(tool.name, sizes, call(0), call(1));
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList messages;
    // Set before the window is built, so that messages raised during its construction are
    // collected too. The list is declared before `w` and so outlives it.
    uikit::setMessageHook([&messages](QWidget *, const QString &text, const QString &) { messages.append(text); });
    Form1 w;
    if (!benchrun::showAndWait(w))
        return 4;
    // Printed before the mode is looked at, so it appears even when the arguments turn out to be
    // wrong.
    say("SHOWN", QByteArray());
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    int rc = 0;
    if (mode == QLatin1String("startup"))
        return 0;
    // site56 reports wall time only and is left unbound; the other modes report processor time,
    // which moving between processors would disturb.
    if (mode != QLatin1String("site56"))
        benchrun::pinWhenAsked();
    if (mode == QLatin1String("site56") && args.size() == 2) {
        tab(w, Form1::Tab56);
        text(w, "Text1")->setText(args[1]);
        // The order matters: the second click works on the lines the first one produced. Each is
        // timed alone, and WALL is their sum without the printing.
        const double first = timed([&] { click(w, "Command1"); });
        const double second = timed([&] { click(w, "Command2"); });
        say("WALL_FIRST", first);
        say("WALL_SECOND", second);
        say("WALL", first + second);
        for (const char *name : {"Text2", "Text3", "Text4", "Text12"})
            box(name, text(w, name)->text());
    } else if (mode == QLatin1String("reverse56") && args.size() == 2) {
        tab(w, Form1::Tab56);
        text(w, "Text1")->setText(args[1]);
        // The two timings are nested: WALL is taken and printed inside the CPU measurement. CPU
        // therefore also covers showAll(), the printing of the WALL line and one more round of
        // events.
        const double cpu = cpuTimed([&] { say("WALL", timed([&] { click(w, "Command4"); })); });
        say("CPU", cpu);
        box("Text3", text(w, "Text3")->text());
    } else if (mode == QLatin1String("feedrev") && args.size() == 2) {
        tab(w, Form1::TabYouku);
        text(w, "Text21")->setText(args[1]);
        // The direction is chosen before the timing starts, so only the collecting click is
        // measured.
        click(w, "Option4");
        const double cpu = cpuTimed([&] { say("WALL", timed([&] { click(w, "Command27"); })); });
        say("CPU", cpu);
        box("Text22", text(w, "Text22")->text());
    } else if (mode == QLatin1String("tudourev") && args.size() == 2) {
        tab(w, Form1::TabTudou);
        text(w, "Text5")->setText(args[1]);
        click(w, "Option2");
        const double cpu = cpuTimed([&] { say("WALL", timed([&] { click(w, "Command5"); })); });
        say("CPU", cpu);
        box("Text6", text(w, "Text6")->text());
        box("Text7", text(w, "Text7")->text());
    } else if (mode == QLatin1String("tools") && args.size() == 2) {
        rc = tools(w, args[1].toInt());
    } else {
        std::fprintf(stderr, "usage: %s startup | site56|reverse56|feedrev|tudourev <address> | tools <lines>\n",
                     argv[0]);
        return 2;
    }
    // Messages are held back until the run is over, so they follow the figures and box sums and
    // their printing stays out of the timings.
    for (const QString &m : messages)
        say("MESSAGE", m.toUtf8());
    // Reached only by the modes that did a run; startup and a usage error return earlier and print
    // no RSS line.
    say("RSS", double(benchrun::maxRssKb()));
    return rc;
}
