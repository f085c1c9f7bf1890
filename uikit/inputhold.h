#pragma once
// What a tabbed window does while a command waits on the network: it paints, runs its
// timers and takes the close box, but the user's other input waits until the command
// lets it in.
//
// Qt's own way, processEvents(QEventLoop::ExcludeUserInputEvents), is not enough on
// X11: the xcb backend counts the window manager's WM_DELETE_WINDOW among the user's
// input and holds it back with the clicks and keys, so the close box did nothing until
// the page arrived (and, where no page ever ended the command, never). Here every
// event is handled, and the user's input that reaches a window meanwhile is kept, in
// the order it came, until releaseHeldInput().

namespace uikit {

// Handles every pending event except the user's input (keys, the mouse, the wheel,
// touch, tablets, input methods), which is held back; a drag is refused. A close
// request of the window manager is handled as it comes. Inside a modal loop that an
// event opens meanwhile (a message box), input reaches that loop as usual.
void processEventsHoldingInput();

// Hands the input held back so far to its windows, in order; input for a window that
// has gone meanwhile is dropped. Called where the window may take input again: when
// a command ends, and where a collection lets the window handle its input.
void releaseHeldInput();

}  // namespace uikit
