// The X side of a graph on the screen. The graphics library draws each
// on-screen graph in a child process of its own (plotlib.cpp); these routines
// run in that child only, so that nothing the X connection does (a window
// killed, a display that goes away) can end the run itself. The main process
// never opens an X connection of its own except through plotwin_reachable,
// which asks in a short-lived process of its own.
#pragma once
#include <string>
#include <string_view>

// Exit statuses of a drawing child, read by the main process.
constexpr int plotwin_dismissed = 0;   // Return, a right click, the window closed or destroyed
constexpr int plotwin_no_display = 3;  // no display could be opened
constexpr int plotwin_lost = 4;        // the X connection broke (client killed or display gone)
constexpr int plotwin_failed = 5;      // the graphics library gave up

// Open the child's own connection to the display and make every X failure
// of the process end the child with plotwin_lost (X errors on a window that
// is already gone are passed over). False when no display opens.
bool plotwin_connect();

// The window size as "WxH": 1200 x 900, made smaller in the same proportion
// when that would not fit within nine tenths of the screen.
std::string plotwin_geometry();
// The same rule on a given screen size, in pixels.
void plotwin_fit(int screen_w, int screen_h, int& w, int& h);

// Take over the window the library opened under the unique name tag: name it
// title, give it the class tarvenhold / Tarvenhold and the drawing process's
// id (_NET_WM_PID) for task bars, let it take the window manager's close
// request (which the library answers like Return), and end the child as
// dismissed as soon as the window is destroyed. Waits up to two seconds for
// the window to appear; a window not found is left as the library made it.
void plotwin_adopt(std::string_view tag, std::string_view title);

// Whether a display opens now, asked in a separate process: the main process
// uses it to tell a killed window from a display that went away.
bool plotwin_reachable();
