/* Gives the X display a desktop work area, as a window manager with a panel
 * does: work_area X Y WIDTH HEIGHT. The root window names itself as the
 * manager's check window and offers _NET_WORKAREA and _NET_CURRENT_DESKTOP
 * alone, so a GLFW program reads the work area but still fills monitors by
 * itself, there being no manager to ask. */
#include <stdio.h>
#include <stdlib.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

static void set(Display* display, Window root, const char* name, Atom type, const void* data,
                int count) {
    XChangeProperty(display, root, XInternAtom(display, name, False), type, 32, PropModeReplace,
                    (const unsigned char*)data, count);
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: work_area X Y WIDTH HEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    const Window root = DefaultRootWindow(display);
    const long check = (long)root, desktop = 0;
    const long area[4] = {atol(argv[1]), atol(argv[2]), atol(argv[3]), atol(argv[4])};
    const long offered[2] = {(long)XInternAtom(display, "_NET_WORKAREA", False),
                             (long)XInternAtom(display, "_NET_CURRENT_DESKTOP", False)};
    set(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1);
    set(display, root, "_NET_SUPPORTED", XA_ATOM, offered, 2);
    set(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, &desktop, 1);
    set(display, root, "_NET_WORKAREA", XA_CARDINAL, area, 4);
    XCloseDisplay(display);
    return 0;
}
