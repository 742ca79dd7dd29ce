/* Watches one pixel of the X screen and prints the wall-clock time, in milliseconds, and
   the colour every time it changes, until the given number of seconds has passed.
   Usage: slide_watch X Y SECONDS */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s X Y SECONDS\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const double end = now_ms() + atof(argv[3]) * 1000.0;
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    unsigned long last = ~0UL;
    const struct timespec nap = {0, 2 * 1000 * 1000};
    while (now_ms() < end) {
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image) {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if (pixel != last) {
                printf("%.1f %06lx\n", now_ms(), pixel & 0xffffff);
                fflush(stdout);
                last = pixel;
            }
        }
        nanosleep(&nap, NULL);
    }
    XCloseDisplay(display);
    return 0;
}
