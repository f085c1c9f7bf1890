// "豆单助手": the Tudou play-list collector's command.
#include "form1.h"

#include "tudou.h"
#include "ui.h"

#include <QRadioButton>

void Form1::Command5Click()
{
    tudou::Input in;
    in.address = Text5->text();
    in.text7 = Text7->text();
    in.order = Option1->isChecked() ? tudou::Order::Forward
             : Option2->isChecked() ? tudou::Order::Reverse
                                    : tudou::Order::None;
    in.base = settings.tudou;

    const tudou::Result r = tudou::collect(in);
    if (r.changed) {
        if (r.inFront) {
            Text7->prependText(r.lines7);
            Text6->prependText(r.lines6);
        } else {
            Text7->appendText(r.lines7);
            Text6->appendText(r.lines6);
        }
        handOff(r.text12);
    }
    if (!r.message.isEmpty())
        showMessage(this, r.message);
}
