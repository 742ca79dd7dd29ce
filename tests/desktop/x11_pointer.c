/* Prints "hidden" when the X server draws no pointer (a blank cursor image), else "shown". */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        fprintf(stderr, "no cursor image\n");
        return 2;
    }
    int drawn = 0;
    for (int i = 0; i < image->width * image->height; ++i) {
        if ((image->pixels[i] >> 24) & 0xff) {
            drawn = 1;
            break;
        }
    }
    puts(drawn ? "shown" : "hidden");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
