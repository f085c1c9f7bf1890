// "新浪博客": the Sina album collector's two commands.
#include "form1.h"

#include "sina.h"
#include "ui.h"

namespace {

void collectSina(Form1 &w, bool reverse)
{
    sina::Input in;
    in.address = w.Text8->text();
    in.text10 = w.Text10->text();
    in.reverse = reverse;
    in.base = w.settings.sina;

    const sina::Result r = sina::collect(in);
    if (r.changed) {
        if (r.inFront) {
            w.Text10->prependText(r.lines10);
            w.Text9->prependText(r.lines9);
        } else {
            w.Text10->appendText(r.lines10);
            w.Text9->appendText(r.lines9);
        }
        w.handOff(r.text12);
    }
    if (!r.message.isEmpty())
        showMessage(&w, r.message);
}

}  // namespace

void Form1::Command6Click()
{
    collectSina(*this, false);
}

void Form1::Command7Click()
{
    collectSina(*this, true);
}
