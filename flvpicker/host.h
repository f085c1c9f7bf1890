#pragma once
// What an analyzer needs from the outside world: the window's boxes (Host) and an
// HTTP client (Fetcher). The window implements Host by carrying every call over to
// its own thread; tests implement it with plain lists.

#include <QByteArray>
#include <QString>

#include <optional>

namespace flv {

// Thrown by a Host whose window has gone away; it ends the run quietly.
struct WindowGone {};

class Host {
public:
    virtual ~Host() = default;
    // Box texts travel as code page 936 bytes, as the analyzers cut them.
    virtual QByteArray readEdit1() = 0;
    virtual QByteArray readEdit3() = 0;
    virtual void writeEdit1(const QByteArray &text) = 0;
    virtual void writeEdit3(const QByteArray &text) = 0;
    virtual void clearMemo1() = 0;
    virtual void clearMemo2() = 0;
    virtual void appendMemo1(const QByteArray &line) = 0;
    virtual void appendMemo2(const QByteArray &line) = 0;
    // A modal box with an OK button, owned by the window.
    virtual void message(const QString &text, const QString &caption) = 0;
    // Analyze button back to Ready: caption "开   始   分   析", enabled.
    virtual void giveBackAnalyze() = 0;
};

class Fetcher {
public:
    virtual ~Fetcher() = default;
    // GET of an address: the body, or nothing when the fetch failed.
    virtual std::optional<QByteArray> get(const QByteArray &address) = 0;
};

}  // namespace flv
