/* Clicks the X screen and times how long its pixel at one point takes to show a picture.
   Usage: click_watch X Y WATCH_X WATCH_Y [SECOND_CLICK_AFTER_MS]
   Clicks at X Y (twice, the second press that many milliseconds after the first, for a
   double-click), then prints the milliseconds from the last click to the first time the pixel
   at WATCH_X WATCH_Y is neither what it was before, nor black, nor the moving show's pale
   blue: from the release of a single click, from the second press of a double-click. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static unsigned long pixel(Display* display, Window root, int x, int y)
{
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0UL;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return p;
}

static void button(Display* display, Bool down)
{
    XTestFakeButtonEvent(display, 1, down, CurrentTime);
    XFlush(display);
}

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: %s X Y WATCH_X WATCH_Y [SECOND_CLICK_AFTER_MS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    const int wx = atoi(argv[3]), wy = atoi(argv[4]);
    XTestFakeMotionEvent(display, -1, atoi(argv[1]), atoi(argv[2]), CurrentTime);
    XSync(display, False);
    const unsigned long before = pixel(display, root, wx, wy);
    const struct timespec nap = {0, 250 * 1000};
    double from;
    if (argc == 6) {
        button(display, True);
        button(display, False);
        const double second = now_ms() + atof(argv[5]);
        while (now_ms() < second)
            nanosleep(&nap, NULL);
        from = now_ms();
        button(display, True);
        button(display, False);
    } else {
        button(display, True);
        from = now_ms();
        button(display, False);
    }
    const double end = from + 5000;
    while (now_ms() < end) {
        const unsigned long p = pixel(display, root, wx, wy);
        if (p != before && p != 0 && p != 0xc0c0ff) {
            printf("%.1f\n", now_ms() - from);
            XCloseDisplay(display);
            return 0;
        }
        nanosleep(&nap, NULL);
    }
    printf("timeout\n");
    XCloseDisplay(display);
    return 1;
}
