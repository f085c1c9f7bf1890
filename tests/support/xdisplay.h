#pragma once
// A real X server for the tests of window-manager and desktop behaviour: an Xvfb of the
// test's own on a free display, and a connection of the test's own to it that acts as
// the window manager and the user's hands (the close box, pointer clicks).

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>

struct xcb_connection_t;

namespace testsupport {

class Xvfb {
public:
    Xvfb();  // starts the server; ok() tells whether it runs
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    bool ok() const { return !m_display.isEmpty(); }
    QByteArray display() const { return m_display; }  // ":N"
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QByteArray m_display;
    QString m_error;
};

class XHands {
public:
    explicit XHands(const QByteArray &display);
    ~XHands();
    XHands(const XHands &) = delete;
    XHands &operator=(const XHands &) = delete;

    bool ok() const { return m_connection != nullptr; }
    // What a window manager sends a window when the user clicks its close box: a
    // WM_PROTOCOLS client message naming WM_DELETE_WINDOW.
    bool closeBox(quint32 window);
    // A real press and release of a pointer button at a place of the screen (XTEST).
    bool click(QPoint global, int button = 1);
    bool moveTo(QPoint global);
    // A press at one place, the pointer moved to another, a release there.
    bool drag(QPoint from, QPoint to, int button = 1);

private:
    bool sync();
    quint32 atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};

}  // namespace testsupport
