"""The program as a person has it in front of them: corvel3d-gui started
from a folder of their own (not the application folder), with a fresh
per-user folder, a local web service, file dialogs answered from a queue,
and the desktop's file handler noted. Menus are chosen with the pointer,
dialogs answered with the keys."""
import http.server
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import desktop
import menus
from desktop import NotYet, StepFailure, wait_for

DESIGN_TITLE = "Unnamed show (Design)"

FAKE_ZENITY = """#!/bin/sh
# The file dialog: answers the first pathname queued in answers.txt (a
# cancel when none is queued) and notes how it was asked.
queue="$JOURNEY_DIALOGS/answers.txt"
printf '%s\\n' "$*" >>"$JOURNEY_DIALOGS/asked.txt"
[ -s "$queue" ] || exit 1
head -n 1 "$queue"
tail -n +2 "$queue" >"$queue.rest" && mv "$queue.rest" "$queue"
"""

FAKE_XDG_OPEN = """#!/bin/sh
# The desktop's handler for a file: notes the file it is given.
printf '%s\\n' "$1" >>"$JOURNEY_DIALOGS/opened.txt"
"""


class _Service(http.server.BaseHTTPRequestHandler):
    """The web service the program reports to: takes every request, answers
    an empty JSON object, and notes the path."""
    seen = []

    def _answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        _Service.seen.append(self.path)
        body = b"{}"
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = do_POST = do_PUT = _answer

    def log_message(self, *args):
        pass


class Session:
    def __init__(self, gui, source_root, out):
        self.gui = gui
        self.root = source_root
        self.out = out
        os.makedirs(out, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="corvel-journey-")
        # A person's desktop: where the program is started and files are saved.
        self.home = os.path.join(self.work, "Desktop")
        self.user = os.path.join(self.work, "user")
        self.dialogs = os.path.join(self.work, "dialogs")
        bin_dir = os.path.join(self.work, "bin")
        for d in (self.home, self.user, self.dialogs, bin_dir):
            os.makedirs(d)
        for name, text in (("zenity", FAKE_ZENITY), ("xdg-open", FAKE_XDG_OPEN)):
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Service)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.env = dict(os.environ)
        self.env.update({
            "CORVEL3D_USER_DIR": self.user,
            "CORVEL3D_API_BASE": "http://127.0.0.1:%d" % self.server.server_address[1],
            "JOURNEY_DIALOGS": self.dialogs,
            "PATH": bin_dir + ":" + os.environ.get("PATH", ""),
            "SDL_AUDIODRIVER": os.environ.get("SDL_AUDIODRIVER", "dummy"),
        })
        self.env.pop("CORVEL3D_ADMIN_MODE", None)
        self.bar = menus.read_bar(os.path.join(source_root, "src/app/menus/data/menu_bar_templates.txt"))
        self.process = None
        self.window = None
        self.runs = 0

    # ---- the program

    def fresh_user_folder(self):
        """A per-user folder never used, for the next start: as on another
        machine."""
        self.user = tempfile.mkdtemp(prefix="user-", dir=self.work)
        self.env["CORVEL3D_USER_DIR"] = self.user

    def start(self, title=DESIGN_TITLE, timeout=30):
        """Starts the program and waits for its window titled `title`;
        answers the seconds it took."""
        self.runs += 1
        self.log_path = os.path.join(self.out, "program-%d.out" % self.runs)
        self.log = open(self.log_path, "w")
        began = time.monotonic()
        self.process = subprocess.Popen([self.gui], cwd=self.home, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.window = wait_for("a mapped window titled %r" % title, lambda: self._alive() and desktop.window_titled(title),
                               timeout)
        took = time.monotonic() - began
        self.geometry = wait_for("the window's place on the screen", lambda: desktop.geometry_of(self.window))
        self.titles = None
        return took

    def _alive(self):
        if self.process.poll() is not None:
            raise StepFailure("the program ended with %s; its output ends:\n%s" % (self.process.returncode, self.tail()))
        return True

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def tail(self, lines=40):
        try:
            with open(self.log_path, errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def title(self):
        self._alive()
        return desktop.title_of(self.window)

    def wait_title(self, predicate, what, timeout=30):
        def probe():
            title = self.title()
            if not predicate(title):
                raise NotYet("title %r" % title)
            return title
        return wait_for(what, probe, timeout)

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.process = None

    def wait_end(self, timeout=30):
        wait_for("the program's end", lambda: self.process.poll() is not None, timeout)
        code = self.process.returncode
        self.process = None
        return code

    # ---- file dialogs

    def answer_dialog(self, pathname):
        """Queues the pathname the next file dialog answers."""
        with open(os.path.join(self.dialogs, "answers.txt"), "a") as f:
            f.write(pathname + "\n")

    def dialogs_asked(self):
        try:
            with open(os.path.join(self.dialogs, "asked.txt")) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def opened_files(self):
        try:
            with open(os.path.join(self.dialogs, "opened.txt")) as f:
                return f.read().splitlines()
        except OSError:
            return []

    # ---- the menu bar

    def bar_titles(self):
        """The x of each title's centre on the bar, read from its ink."""
        def read():
            x, y, w, h = self.geometry
            image = desktop.crop(desktop.screenshot(), (x, y, w, 20))
            runs = desktop.ink_runs(image)
            if len(runs) != len(self.bar):
                raise NotYet("%d titles on the bar" % len(runs))
            return runs
        if not self.titles:
            self.titles = wait_for("the %d titles of the menu bar" % len(self.bar), read)
        return self.titles

    def choose(self, *path, while_open=None):
        """Chooses the menu item at path (labels, or "#N" in sub-menus the
        program fills) with the pointer, as a person does. while_open, when
        given, is called with the program once the first drop-down is open;
        that drop-down must still be open after it."""
        titles = self.bar_titles()
        names = [item.label for item in self.bar]
        if path[0] not in names:
            raise StepFailure("no menu %r on the bar" % path[0])
        index = names.index(path[0])
        x, y, w, h = self.geometry
        before = {d[0] for d in desktop.override_redirect_windows()}
        desktop.click(x + titles[index], y + 10)
        items = self.bar[index].children
        opened_ids = []
        for level, name in enumerate(path[1:], 1):
            def opened():
                fresh = [d for d in desktop.override_redirect_windows() if d[0] not in before]
                if not fresh:
                    raise NotYet("no new drop-down")
                return fresh[-1]
            drop = wait_for("the drop-down of %s" % " > ".join(path[:level]), opened, 10)
            if level == 1 and while_open:
                seen = while_open(self)
                still = [d for d in desktop.override_redirect_windows() if d[0] == drop[0]]
                if not still:
                    raise StepFailure("the drop-down of %s closed by itself: %s" % (path[0], seen))
                drop = still[0]
            before.add(drop[0])
            opened_ids.append(drop[0])
            shown = menus.visible(items) if items else None
            if shown and name[0] != "#" and drop[4] < menus.drop_down_height(shown):
                raise StepFailure("the drop-down of %s is %d high, the templates make it %d: its items are not the ones "
                                  "the journey knows" % (" > ".join(path[:level]), drop[4], menus.drop_down_height(shown)))
            top, item = menus.row_top(shown, name) if shown else menus.row_top([], name)
            desktop.move(drop[1] + 30, drop[2] + top + 11)
            if item:
                # The row under the pointer must read as the item: items the
                # program adds or leaves out would shift the rows. A drop-down
                # is on the screen a moment before its rows are drawn in it.
                def row_reads(drop=drop, top=top, label=item.label):
                    row = desktop.crop(desktop.screenshot(), (drop[1] + 2, drop[2] + top, drop[3] - 4, menus.ITEM_HEIGHT))
                    text = desktop.read_text(row)
                    if not desktop.reads_as(text, label):
                        raise NotYet("it reads %r" % text)
                    return True
                wait_for("the row where %s > %s should be, reading as it" % (" > ".join(path[:level]), name), row_reads, 5)
            items = item.children if item else None
            if level < len(path) - 1:
                time.sleep(0.2)
        desktop.run("xdotool", "click", "1")
        def closed():
            still = [d for d in desktop.override_redirect_windows() if d[0] in opened_ids]
            if still:
                raise NotYet("%d drop-downs open" % len(still))
            return True
        wait_for("the menus of %s closed" % path[0], closed, 10)

    def stop(self):
        self.server.shutdown()
        self.kill()
        shutil.rmtree(self.work, ignore_errors=True)
