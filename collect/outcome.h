#pragma once
// What a collector's run came to, beside its lines and messages. The window shows
// the messages and ignores the outcome; the command-line collector turns it into its
// exit status.

#include <QString>
#include <QStringList>

namespace collect {

enum class Outcome {
    Done,              // every line collected
    NotStarted,        // bad input or the first fetch failed: nothing was collected
    BrokeOff,          // stopped part-way: the lines so far stand, the rest is missing
    DoneWithFailures,  // finished, but some lines are failure lines
};

// Messages in the window's own words, in the order the window shows them.
struct Messages {
    QStringList texts;
    void add(const QString &text) { texts.append(text); }
    bool isEmpty() const { return texts.isEmpty(); }
};

// The worse of two outcomes, for a run made of steps: any step that broke off makes
// the run broken off, and so on.
inline Outcome worse(Outcome a, Outcome b)
{
    auto rank = [](Outcome o) {
        switch (o) {
        case Outcome::Done:
            return 0;
        case Outcome::DoneWithFailures:
            return 1;
        case Outcome::BrokeOff:
            return 2;
        case Outcome::NotStarted:
            return 3;
        }
        return 3;
    };
    return rank(a) >= rank(b) ? a : b;
}

}  // namespace collect
