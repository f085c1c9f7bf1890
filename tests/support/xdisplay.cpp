/*
 * Starts a private X server for a test and plays the window manager and the user on it. Xvfb runs
 * the server process and learns its display name from the process's output; XHands connects to
 * such a name and sends window messages and XTEST pointer input. The actions end in sync(), so a
 * true result means that the server has processed the requests, not that the program under test
 * has reacted to them.
 */
#include "xdisplay.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

Xvfb::Xvfb()
{
    // -displayfd 1: the server picks a free display itself and names it on its
    // standard output, so that tests running side by side never meet.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(30000)) {
        m_error = QStringLiteral("Xvfb did not start (scripts/packages.sh installs it): ") + m_server.errorString();
        return;
    }
    QByteArray number;
    // The number may arrive in pieces, and a lone "1" could be the start of "12"; the line break
    // shows that it is complete.
    while (!number.contains('\n')) {
        if (!m_server.waitForReadyRead(30000)) {
            m_error
                = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return;
        }
        number += m_server.readAllStandardOutput();
    }
    // "12\n" becomes ":12". Being set last, this is also what turns ok() true.
    m_display = ':' + number.trimmed();
}

Xvfb::~Xvfb()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        // The server gets ten seconds to leave by itself before it is killed, and the second wait
        // collects the killed process.
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
}

XHands::XHands(const QByteArray &display)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(display.constData(), &screenNumber);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // that object still has to be freed.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Screens can only be stepped through in turn. If the display names one past the last, rem
    // reaches 0 and the constructor gives up.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    m_root = it.data->root;
    // Set only once the root window is known, so ok() vouches for both.
    m_connection = c;
}

XHands::~XHands()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

quint32 XHands::atom(const char *name)
{
    // The 0 asks the server to create the atom if no client has named it yet. The reply is
    // allocated by xcb and freed here.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const quint32 a = reply->atom;
    std::free(reply);
    return a;
}

bool XHands::sync()
{
    // A round trip: everything sent before it has reached the server.
    xcb_get_input_focus_reply_t *reply
        = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    if (!reply)
        return false;
    std::free(reply);
    return xcb_connection_has_error(m_connection) == 0;
}

bool XHands::closeBox(quint32 window)
{
    if (!m_connection)
        return false;
    xcb_client_message_event_t event;
    // The event goes out as raw bytes, so the fields not set below have to be zero.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // As a window manager sends it: to the client that made the window, no event mask.
    const xcb_void_cookie_t sent = xcb_send_event_checked(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char *>(&event));
    // Waits for the server's verdict: a window that no longer exists comes back as an error here.
    if (xcb_generic_error_t *error = xcb_request_check(m_connection, sent)) {
        std::free(error);
        return false;
    }
    return sync();
}

bool XHands::moveTo(QPoint global)
{
    if (!m_connection)
        return false;
    // Detail 0 makes the coordinates absolute on the root window; 1 would make them relative to
    // the pointer.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(global.x()),
                        int16_t(global.y()), 0);
    return sync();
}

bool XHands::click(QPoint global, int button)
{
    // The button events carry no place and act wherever the pointer is. This call also covers a
    // missing connection, which the requests below could not take.
    if (!moveTo(global))
        return false;
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    return sync();
}

bool XHands::drag(QPoint from, QPoint to, int button)
{
    if (!moveTo(from))
        return false;
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (!sync())
        return false;
    // From (0,0) to (100,40) the pointer stops at (50,20), so the program sees movement with the
    // button down before the pointer reaches its goal.
    const QPoint halfway = (from + to) / 2;
    if (!moveTo(halfway) || !moveTo(to))
        return false;
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    return sync();
}

}  // namespace testsupport
