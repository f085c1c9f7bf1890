// clipharvest's window in a child process, started as the program's main() starts it.
//   startup                   show the window, print "SHOWN" once it is exposed
//   site56 <address>          "５６专辑": "正序", then "生成" on its lines
//   reverse56 <address>       "５６专辑": "反序"
//   feedrev <address>         "优酷": "反" and the feed collector
//   tudourev <address>        "豆单助手": "反序" and "提交分析"
//   tools <lines>             joiner, its reversal and the three trimming commands on
//                             `lines` lines and on half as many
// Box texts are reported as SHA-1 sums, "BOX <name> <sum> <lines>".

#include "clipharvest/form1.h"
#include "uikit/textbox.h"
#include "runnercommon.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using benchrun::say;
using clipharvest::Form1;

namespace {

void box(const char *name, const QString &text)
{
    say(QByteArray("BOX ") + name, QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex() + ' '
                                        + QByteArray::number(text.count(QStringLiteral("\r\n"))));
}

template <typename Click>
double timed(Click click)
{
    QElapsedTimer t;
    t.start();
    click();
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e9;
}

QString lines(int n, const QString &pattern)
{
    QString text;
    text.reserve(qsizetype(n) * (pattern.size() + 8));
    for (int i = 1; i <= n; ++i)
        text += pattern.arg(i) + QStringLiteral("\r\n");
    return text;
}

int tools(Form1 &w, int count)
{
    uikit::control<QTabWidget>(&w, "SSTab1")->setCurrentIndex(Form1::TabSegments);
    for (int size : {count / 2, count}) {
        const QString ids = lines(size, QStringLiteral("n_v19_/c28_/17_/12_/prisonbreak_/1190099261_909_/%1"));
        const QString flash = lines(size, QStringLiteral("http://www.56.com/n_v19_/c28_/17_/12_/%1.swf"));
        struct Tool {
            const char *name;
            std::function<void()> prepare;
            QPushButton *button;
        } const all[] = {
            {"Command8", [&] { uikit::control<uikit::TextBox>(&w, "Text12")->setText(ids); uikit::control<uikit::TextBox>(&w, "Text13")->setText(QString()); }, uikit::control<QPushButton>(&w, "Command8")},
            {"Command12", [&] { uikit::control<uikit::TextBox>(&w, "Text12")->setText(ids); uikit::control<uikit::TextBox>(&w, "Text13")->setText(QString()); }, uikit::control<QPushButton>(&w, "Command12")},
            {"Command26", [&] { uikit::control<uikit::TextBox>(&w, "Text13")->setText(ids); }, uikit::control<QPushButton>(&w, "Command26")},
            {"Command18", [&] { uikit::control<uikit::TextBox>(&w, "Text16")->setText(flash); uikit::control<uikit::TextBox>(&w, "Text19")->setText(QStringLiteral("/")); }, uikit::control<QPushButton>(&w, "Command18")},
            {"Command19", [&] { uikit::control<uikit::TextBox>(&w, "Text16")->setText(flash); uikit::control<uikit::TextBox>(&w, "Text20")->setText(QStringLiteral(".swf")); }, uikit::control<QPushButton>(&w, "Command19")},
            {"Command15", [&] { uikit::control<uikit::TextBox>(&w, "Text16")->setText(flash); uikit::control<uikit::TextBox>(&w, "Text19")->setText(QStringLiteral("/"));
                                uikit::control<uikit::TextBox>(&w, "Text20")->setText(QStringLiteral(".swf")); }, uikit::control<QPushButton>(&w, "Command15")},
        };
        for (const Tool &tool : all) {
            double best = 1e9;
            for (int rep = 0; rep < 3; ++rep) {
                tool.prepare();
                QCoreApplication::processEvents();
                best = std::min(best, timed([&] { tool.button->click(); }));
            }
            say(QByteArray("TOOL_") + tool.name + "_" + QByteArray::number(size), best);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList messages;
    uikit::setMessageHook([&messages](QWidget *, const QString &text, const QString &) { messages.append(text); });
    Form1 w;
    if (!benchrun::showAndWait(w))
        return 4;
    say("SHOWN", QByteArray());
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    int rc = 0;
    if (mode == QLatin1String("startup"))
        return 0;
    if (mode == QLatin1String("site56") && args.size() == 2) {
        uikit::control<QTabWidget>(&w, "SSTab1")->setCurrentIndex(Form1::Tab56);
        uikit::control<uikit::TextBox>(&w, "Text1")->setText(args[1]);
        const double first = timed([&] { uikit::control<QPushButton>(&w, "Command1")->click(); });
        const double second = timed([&] { uikit::control<QPushButton>(&w, "Command2")->click(); });
        say("WALL_FIRST", first);
        say("WALL_SECOND", second);
        say("WALL", first + second);
        box("Text2", uikit::control<uikit::TextBox>(&w, "Text2")->text());
        box("Text3", uikit::control<uikit::TextBox>(&w, "Text3")->text());
        box("Text4", uikit::control<uikit::TextBox>(&w, "Text4")->text());
        box("Text12", uikit::control<uikit::TextBox>(&w, "Text12")->text());
    } else if (mode == QLatin1String("reverse56") && args.size() == 2) {
        uikit::control<QTabWidget>(&w, "SSTab1")->setCurrentIndex(Form1::Tab56);
        uikit::control<uikit::TextBox>(&w, "Text1")->setText(args[1]);
        say("WALL", timed([&] { uikit::control<QPushButton>(&w, "Command4")->click(); }));
        box("Text3", uikit::control<uikit::TextBox>(&w, "Text3")->text());
    } else if (mode == QLatin1String("feedrev") && args.size() == 2) {
        uikit::control<QTabWidget>(&w, "SSTab1")->setCurrentIndex(Form1::TabYouku);
        uikit::control<uikit::TextBox>(&w, "Text21")->setText(args[1]);
        uikit::control<QRadioButton>(&w, "Option4")->click();
        say("WALL", timed([&] { uikit::control<QPushButton>(&w, "Command27")->click(); }));
        box("Text22", uikit::control<uikit::TextBox>(&w, "Text22")->text());
    } else if (mode == QLatin1String("tudourev") && args.size() == 2) {
        uikit::control<QTabWidget>(&w, "SSTab1")->setCurrentIndex(Form1::TabTudou);
        uikit::control<uikit::TextBox>(&w, "Text5")->setText(args[1]);
        uikit::control<QRadioButton>(&w, "Option2")->click();
        say("WALL", timed([&] { uikit::control<QPushButton>(&w, "Command5")->click(); }));
        box("Text6", uikit::control<uikit::TextBox>(&w, "Text6")->text());
        box("Text7", uikit::control<uikit::TextBox>(&w, "Text7")->text());
    } else if (mode == QLatin1String("tools") && args.size() == 2) {
        rc = tools(w, args[1].toInt());
    } else {
        std::fprintf(stderr, "usage: %s startup | site56|reverse56|feedrev|tudourev <address> | tools <lines>\n", argv[0]);
        return 2;
    }
    for (const QString &m : messages)
        say("MESSAGE", m.toUtf8());
    say("RSS", double(benchrun::maxRssKb()));
    return rc;
}
