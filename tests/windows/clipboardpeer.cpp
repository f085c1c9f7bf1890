// Another program of the desktop, for the clipboard tests: it owns the clipboard with a
// text, or reads what the clipboard or the primary selection holds.
//
//   windows_clipboardpeer own-plain HEX    text/plain alone (as most programs put it)
//   windows_clipboardpeer own-exact HEX    text/plain and our boxes' exact text
//       prints "owned" and keeps the clipboard until its standard input closes
//   windows_clipboardpeer read|read-selection
//       prints "plain HEX" and "exact HEX" (HEX of the UTF-8 text, "-" when absent)
// HEX is the text's UTF-8 in hexadecimal, so that every break crosses intact.

#include "uikit/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSocketNotifier>

#include <cstdio>

namespace {

void printPart(const char *name, const QMimeData *data, const QString &format)
{
    const bool has = data && data->hasFormat(format);
    const QByteArray bytes = has ? data->data(format).toHex() : QByteArray("-");
    std::printf("%s %s\n", name, bytes.constData());
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QByteArray mode = argv[1];
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (mode == "read" || mode == "read-selection") {
        const QMimeData *data = clipboard->mimeData(mode == "read" ? QClipboard::Clipboard : QClipboard::Selection);
        printPart("plain", data, QStringLiteral("text/plain"));
        printPart("exact", data, uikit::TextBox::exactTextFormat());
        std::fflush(stdout);
        return 0;
    }
    if (argc < 3 || (mode != "own-plain" && mode != "own-exact"))
        return 2;
    const QString text = QString::fromUtf8(QByteArray::fromHex(argv[2]));
    auto *data = new QMimeData;
    data->setText(text);
    if (mode == "own-exact")
        data->setData(uikit::TextBox::exactTextFormat(), text.toUtf8());
    clipboard->setMimeData(data);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (std::fread(buffer, 1, 1, stdin) == 0)
            QCoreApplication::quit();
    });
    std::puts("owned");
    std::fflush(stdout);
    return QApplication::exec();
}
