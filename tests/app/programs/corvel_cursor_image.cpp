// A small X client that prints the server's current cursor image (XFixes)
// as one line: width, height, hot spot and a hash of the pixels. With a
// cursor-font shape number it prints instead the image of that shape, read
// over a window of its own put under the pointer for the moment, so that a
// display script can tell which cursor a program shows.
//   corvel_cursor_image [SHAPE]
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void printImage(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    std::printf("none\n");
    return;
  }
  uint64_t hash = 1469598103934665603ull;
  for (int i = 0; i < image->width * image->height; ++i) {
    hash ^= static_cast<uint32_t>(image->pixels[i]);
    hash *= 1099511628211ull;
  }
  std::printf("%dx%d+%d+%d %016llx\n", image->width, image->height, image->xhot, image->yhot,
              static_cast<unsigned long long>(hash));
  XFree(image);
}

void pause() {
  timespec step = {0, 50 * 1000 * 1000};
  nanosleep(&step, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "corvel_cursor_image: no display\n");
    return 2;
  }
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "corvel_cursor_image: no XFixes\n");
    return 2;
  }
  if (argc < 2) {
    printImage(display);
    XCloseDisplay(display);
    return 0;
  }
  // A window of the shape's cursor under the pointer, above everything.
  const unsigned shape = static_cast<unsigned>(std::atoi(argv[1]));
  Window root = DefaultRootWindow(display), child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display, root, &root, &child, &x, &y, &wx, &wy, &mask);
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.cursor = XCreateFontCursor(display, shape);
  Window window = XCreateWindow(display, root, x - 10, y - 10, 20, 20, 0, CopyFromParent, InputOnly, CopyFromParent,
                                CWOverrideRedirect | CWCursor, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  // The server takes the new cursor once the window is under the pointer.
  for (int i = 0; i < 10; ++i) pause();
  printImage(display);
  XDestroyWindow(display, window);
  XFreeCursor(display, attributes.cursor);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
