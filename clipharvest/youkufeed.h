#pragma once
// Youku feed quick collector ("优酷", Command27 "快速"): the play list's XML feed gives
// one episode line per item, title "$" player address.

#include <QString>

namespace youkufeed {

enum class Order { Forward, Reverse, None };  // Option3 "正", Option4 "反", neither

struct Input {
    QString address;  // Text21
    Order order = Order::None;
    QString base;     // Youku base address, ending in "/"
};

struct Result {
    bool changed = false;  // false: Text22 and Text23 stay as they are (message explains)
    QString lines22;       // lines for Text22
    bool inFront = false;  // put them in front of Text22's text
    QString text23;        // the count message
    QString message;
};

QString feedAddress(const QString &base, const QString &id);

Result collect(const Input &in);

}  // namespace youkufeed
