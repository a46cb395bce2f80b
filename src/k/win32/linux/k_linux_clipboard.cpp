// The CLIPBOARD selection: owning it, answering requests for it, and
// converting another owner's text.
#include "k/win32/linux/k_linux_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "k/win32/linux/k_linux_display_impl.h"

namespace {

// How long a reader waits for the owner's answer, and for each increment.
constexpr double kAnswerSeconds = 1.0;

struct State {
  Window window = 0;
  Atom clipboard = 0, targets = 0, utf8 = 0, text = 0, incr = 0, property = 0;
  std::string held;
  bool owns = false;
};

// A text handed over in increments (INCR): the next piece goes each time the
// requestor has taken the last one (deleted the property).
struct Transfer {
  Window requestor = 0;
  Atom property = 0;
  Atom type = 0;
  std::string bytes;
  size_t offset = 0;
  bool finished = false;
};
std::vector<Transfer> gTransfers;
constexpr size_t kPieceBytes = 65536;
State gState;

State* stateFor(K_linuxDisplay::Impl* x) {
  if (gState.window) return &gState;
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  attributes.event_mask = PropertyChangeMask;
  gState.window =
      XCreateWindow(x->display, x->root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
  gState.clipboard = XInternAtom(x->display, "CLIPBOARD", False);
  gState.targets = XInternAtom(x->display, "TARGETS", False);
  gState.utf8 = XInternAtom(x->display, "UTF8_STRING", False);
  gState.text = XInternAtom(x->display, "TEXT", False);
  gState.incr = XInternAtom(x->display, "INCR", False);
  gState.property = XInternAtom(x->display, "CORVEL_CLIPBOARD", False);
  return &gState;
}

// Waits for an event of the type on our window, at most the seconds.
bool waitForEvent(Display* display, int type, XEvent* event, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (XCheckTypedWindowEvent(display, gState.window, type, event)) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, int(left.count() > 50 ? 50 : left.count()));
  }
}

// The property's whole value, deleted as it is read.
bool takeProperty(Display* display, Atom* type, std::string* bytes) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, gState.window, gState.property, 0, 0x7FFFFFFF, True, AnyPropertyType, type, &format,
                         &count, &after, &data) != Success)
    return false;
  size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
  if (data) bytes->assign(reinterpret_cast<char*>(data), count * unit);
  if (data) XFree(data);
  return true;
}

// An owner's text that comes in pieces: each new value of the property is
// one, until an empty one.
bool readIncrements(Display* display, std::string* utf8) {
  utf8->clear();
  for (;;) {
    XEvent event;
    do {
      if (!waitForEvent(display, PropertyNotify, &event, kAnswerSeconds)) return false;
    } while (event.xproperty.atom != gState.property || event.xproperty.state != PropertyNewValue);
    Atom type = 0;
    std::string piece;
    if (!takeProperty(display, &type, &piece)) return false;
    // A notice of a value already taken (the INCR marker's own) names no
    // property any more; only an empty value of a type ends the text.
    if (type == None) continue;
    if (piece.empty()) return true;
    utf8->append(piece);
  }
}

// Latin-1 (the STRING type) as UTF-8.
std::string utf8FromLatin1(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool convert(Display* display, Atom target, std::string* utf8, bool* refused) {
  *refused = false;
  XConvertSelection(display, gState.clipboard, target, gState.property, gState.window, CurrentTime);
  XFlush(display);
  XEvent event;
  if (!waitForEvent(display, SelectionNotify, &event, kAnswerSeconds)) return false;
  if (event.xselection.property == None) {
    *refused = true;
    return false;
  }
  Atom type = 0;
  std::string bytes;
  if (!takeProperty(display, &type, &bytes)) return false;
  if (type == gState.incr) return readIncrements(display, utf8);
  *utf8 = target == XA_STRING ? utf8FromLatin1(bytes) : bytes;
  return true;
}

}  // namespace

// The display's event reading hands every selection event of our window here.
void kLinuxClipboardEvent(K_linuxDisplay::Impl* x, XEvent* event) {
  if (!gState.window) return;
  if (event->type == PropertyNotify) {
    if (event->xproperty.state != PropertyDelete) return;
    for (size_t i = 0; i < gTransfers.size(); ++i) {
      Transfer& t = gTransfers[i];
      if (t.requestor != event->xproperty.window || t.property != event->xproperty.atom) continue;
      if (t.finished) {
        XSelectInput(x->display, t.requestor, NoEventMask);
        gTransfers.erase(gTransfers.begin() + std::ptrdiff_t(i));
        return;
      }
      size_t n = std::min(kPieceBytes, t.bytes.size() - t.offset);
      XChangeProperty(x->display, t.requestor, t.property, t.type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(t.bytes.data() + t.offset), int(n));
      t.offset += n;
      // The empty piece that ends the text has gone out.
      if (n == 0) t.finished = true;
      XFlush(x->display);
      return;
    }
    return;
  }
  if (event->type == SelectionClear) {
    // A notice read late may be about an ownership the program has taken
    // anew since: only a clipboard owned by another window is let go.
    if (event->xselectionclear.window == gState.window &&
        XGetSelectionOwner(x->display, gState.clipboard) != gState.window) {
      gState.owns = false;
      gState.held.clear();
    }
    return;
  }
  if (event->type != SelectionRequest) return;
  XSelectionRequestEvent& request = event->xselectionrequest;
  XEvent reply;
  std::memset(&reply, 0, sizeof reply);
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Old requestors name no property: the target then serves as one.
  Atom property = request.property != None ? request.property : request.target;
  reply.xselection.property = None;
  if (gState.owns && request.selection == gState.clipboard) {
    if (request.target == gState.targets) {
      Atom offered[] = {gState.targets, gState.utf8, gState.text, XA_STRING};
      XChangeProperty(x->display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 4);
      reply.xselection.property = property;
    } else if (request.target == gState.utf8 || request.target == gState.text || request.target == XA_STRING) {
      std::string bytes = gState.held;
      Atom type = gState.utf8;
      if (request.target == XA_STRING) {
        // Latin-1: what it cannot hold becomes '?'.
        std::string latin;
        for (size_t i = 0; i < bytes.size();) {
          auto c = static_cast<unsigned char>(bytes[i]);
          size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
          if (n == 2 && i + 1 < bytes.size() && c < 0xC4)
            latin.push_back(char(((c & 0x1F) << 6) | (static_cast<unsigned char>(bytes[i + 1]) & 0x3F)));
          else latin.push_back(n == 1 ? char(c) : '?');
          i += n;
        }
        bytes = latin;
        type = XA_STRING;
      }
      if (bytes.size() <= kPieceBytes) {
        XChangeProperty(x->display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
      } else {
        // In increments: the INCR marker with the size, then a piece each
        // time the requestor deleted the property.
        XSelectInput(x->display, request.requestor, PropertyChangeMask);
        long size = long(bytes.size());
        XChangeProperty(x->display, request.requestor, property, gState.incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        gTransfers.push_back({request.requestor, property, type, std::move(bytes), 0, false});
      }
      reply.xselection.property = property;
    }
  }
  XSendEvent(x->display, request.requestor, False, NoEventMask, &reply);
  XFlush(x->display);
}

bool K_linuxClipboard::write(K_linuxDisplay* display, const std::string& utf8) {
  K_linuxDisplay::Impl* x = kLinuxDisplayImpl();
  if (!display || !x) return false;
  State* state = stateFor(x);
  state->held = utf8;
  XSetSelectionOwner(x->display, state->clipboard, state->window, CurrentTime);
  state->owns = XGetSelectionOwner(x->display, state->clipboard) == state->window;
  XFlush(x->display);
  return state->owns;
}

bool K_linuxClipboard::read(K_linuxDisplay* display, std::string* utf8) {
  K_linuxDisplay::Impl* x = kLinuxDisplayImpl();
  if (!display || !x || !utf8) return false;
  State* state = stateFor(x);
  utf8->clear();
  Window current = XGetSelectionOwner(x->display, state->clipboard);
  if (current == None) return true;
  if (current == state->window) {
    *utf8 = state->held;
    return true;
  }
  bool refused = false;
  if (convert(x->display, state->utf8, utf8, &refused)) return true;
  if (!refused) return false;
  return convert(x->display, XA_STRING, utf8, &refused);
}

K_linuxWindowHandle K_linuxClipboard::owner(K_linuxDisplay* display, std::string* title) {
  K_linuxDisplay::Impl* x = kLinuxDisplayImpl();
  if (!display || !x) return 0;
  State* state = stateFor(x);
  Window current = XGetSelectionOwner(x->display, state->clipboard);
  if (title) {
    title->clear();
    char* name = nullptr;
    if (current && XFetchName(x->display, current, &name) && name) {
      *title = name;
      XFree(name);
    }
  }
  return current;
}
