/* Starts a command (the user's click) and watches a window's pixels until they have stayed
   the same for QUIET milliseconds, or for at most 20 s; prints the milliseconds from the
   command's start to the last change seen, and how many changes it saw.
   Usage: paint_watch WINDOW QUIET_MS COMMAND [ARG...] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static XImage* grab(Display* display, Window window, int width, int height)
{
    return XGetImage(display, window, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s WINDOW QUIET_MS COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const double quiet = atof(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    XImage* last = grab(display, window, attributes.width, attributes.height);
    if (!last)
        return 1;
    const size_t bytes = (size_t)last->bytes_per_line * (size_t)last->height;

    const double start = now_ms();
    const pid_t command = fork();
    if (command == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    double changed = start;
    int changes = 0, running = 1;
    const struct timespec nap = {0, 1000 * 1000};
    while (now_ms() - changed < quiet || running) {
        if (running && waitpid(command, NULL, WNOHANG) == command)
            running = 0;
        if (now_ms() - start > 20000)
            break;
        XImage* image = grab(display, window, attributes.width, attributes.height);
        if (!image)
            break;
        if (memcmp(image->data, last->data, bytes) != 0) {
            changed = now_ms();
            ++changes;
            XDestroyImage(last);
            last = image;
        } else {
            XDestroyImage(image);
        }
        nanosleep(&nap, NULL);
    }
    printf("%.1f %d\n", changed - start, changes);
    XDestroyImage(last);
    XCloseDisplay(display);
    return 0;
}
