// reelgather's window in a child process, started as the program's main() starts it.
//   startup           show the window, print "SHOWN" once it is exposed
//   youku <address>   tab "优酷": the address, then "采集" (Command1) to its end
// Box texts are reported as SHA-1 sums, "BOX <name> <sum> <lines>".

#include "bench/runnercommon.h"
#include "reelgather/form1.h"
#include "uikit/textbox.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>

using benchrun::say;

namespace {

void box(const char *name, const QString &text)
{
    say(QByteArray("BOX ") + name,
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex() + ' '
            + QByteArray::number(text.count(QStringLiteral("\r\n"))));
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    reelgather::Form1 w;
    if (!benchrun::showAndWait(w))
        return 4;
    say("SHOWN", QByteArray());
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("startup"))
        return 0;
    if (mode == QLatin1String("youku") && args.size() == 2) {
        auto *address = benchrun::ctl<QLineEdit>(w, "Text1");
        auto *command = benchrun::ctl<QPushButton>(w, "Command1");
        auto *episodes = benchrun::ctl<uikit::TextBox>(w, "Text2");
        auto *real = benchrun::ctl<uikit::TextBox>(w, "Text3");
        address->setText(args[1]);
        QElapsedTimer t;
        t.start();
        command->click();  // runs the collection to its end
        if (!benchrun::waitUntil([&] { return !w.isCollecting(); }, 600))
            return 3;
        benchrun::showAll();
        say("WALL", double(t.nsecsElapsed()) / 1e9);
        box("Text2", episodes->text());
        box("Text3", real->text());
        say("RSS", double(benchrun::maxRssKb()));
        return 0;
    }
    std::fprintf(stderr, "usage: %s startup | youku <address>\n", argv[0]);
    return 2;
}
