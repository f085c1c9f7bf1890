#pragma once
// Tudou play-list collector ("豆单助手", Command5 "提交分析"): the play list's feed,
// read as an XML document, gives one identifier line and one episode line per item.

#include <QString>

namespace tudou {

enum class Order { Forward, Reverse, None };  // Option1, Option2, neither selected

struct Input {
    QString address;  // Text5
    QString text7;    // identifiers so far (for the hand-off)
    Order order = Order::Forward;
    QString base;     // Tudou base address, ending in "/"
};

// The lines a run adds and where they go. Lines to go in front are already in the
// order they end up in (last item first), so each box is set once.
struct Result {
    bool changed = false;  // false: no box is touched (message explains)
    QString lines6;        // for Text6
    QString lines7;        // for Text7
    bool inFront = false;  // put the lines in front of the boxes' text, not after it
    QString text12;        // the hand-off: the new Text7 without its last character
    QString message;       // a message box to show, empty for none
};

// The play-list identifier of a typed address; empty when it holds no "/id/".
QString playlistId(const QString &address);
QString feedAddress(const QString &base, const QString &id);

Result collect(const Input &in);

}  // namespace tudou
