// Closing and quitting a table editor with unsaved changes: the question
// runs as a queued command, stepped here as the command loop steps it, and
// its three answers (and a dialog closed without one), on close, quit and
// the window's close command.
#include <catch.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "k/dialog/k_dialog_operations.h"
#include "k/dom/k_dom_api.h"
#include "k/edit/k_table_edit_session.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_repl.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Holds one table editor and everything its closing touches: the queue where the question waits,
// the window list, the scripted file dialogs and a temporary folder. Tests make the session dirty
// with openDirty, ask for a close, and then let answer play the command loop and the user.
struct Closing {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  std::shared_ptr<K_scriptedFileDialogs> files = std::make_shared<K_scriptedFileDialogs>();
  U_evaluator* ev = new U_evaluator();
  U_val queue = U_val::newArray();
  U_val windows = U_val::newArray();
  std::string folder;
  U_val b;
  // Not an owner: the map in b keeps the session alive.
  K_tableEditSession* s = nullptr;

  Closing() {
    platform->services().fileDialogs = files;
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->setVariable(S::commandQueue_, queue, false);
    ev->setVariable(S::appWindows_, windows, false);
    ev->definePlatformFunctions();
    ev->setMode(U_evaluator::ModeMacroExpandAndEval);
    K_dialog::installOperations();
    K_tableEdit::installOperations();
    char pattern[] = "/tmp/corvel_table_closing_XXXXXX";
    folder = mkdtemp(pattern);
  }
  ~Closing() {
    // As a member, b would otherwise be let go only after this body, when the evaluator has
    // already been released.
    b = U_val();
    ev->release();
    std::string command = "rm -rf '" + folder + "'";
    REQUIRE(std::system(command.c_str()) == 0);
  }
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;

  std::string run(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    return stringified(out);
  }
  std::string path(const char* name) const { return folder + "/" + name; }
  // Read as binary so that the \r\n line ends are compared as written. A file that does not exist
  // reads as empty text, which the cancelled save relies on.
  std::string read(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A session with one edit not saved (saved to out.txt first with a path).
  void openDirty(bool withPath) {
    ev->evaluateText(&b, u"[setq b [tableEdit '[[\"Animal\"] [\"Dog\"]]]]");
    s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    // This save gives the session its file name, so a later Save writes there without a dialog.
    // The file then holds Dog while the table goes on to Wolf, which tells a second save from
    // none.
    if (withPath) {
      const std::string p = path("out.txt");
      U_val args = U_val::newArray({U_val::newText(std::u16string(p.begin(), p.end()).c_str())});
      REQUIRE(stringified(s->saveForScript(platform.get(), ev, args.getArrayZ())) == "ok");
    }
    U_val edit = U::read(u"[{[Animal \"Wolf\"]}]");
    // The row to change is named by the store's own map and not by an index or a copy of its
    // contents.
    U_val one = U_val::newArray({U_val(s->table()->storeRows()->mapAtIndexZ(0))});
    s->table()->rowStore()->setRowsProps(one.getArrayZ(), edit.getArrayZ(), false);
    REQUIRE(s->dirty());
  }
  // Runs the one queued command as the command loop does until the
  // question waits, answers it with the button of the class (null: the
  // dialog's window is closed) and runs the command to its end.
  std::string answer(U_symbol* button) {
    // Exactly one command, however often close was called before.
    REQUIRE(queue.getArrayZ()->length() == 1);
    U_val command = queue.getArrayZ()->valAtIndex(0);
    // The command is taken out first and held by its own value. Whatever is in the queue
    // afterwards was put there by the command while it ran, such as a chained quit.
    queue.getArrayZ()->setLength(0);
    ev->start(command);
    // The limit on steps turns a command that never waits into a failed test instead of an endless
    // loop.
    for (int i = 0; i < 100000 && !ev->isDone() && !U::isWaitingStep(ev); ++i) ev->step();
    REQUIRE(U::isWaitingStep(ev));
    U_val datum;
    // The frame that waits keeps the dialog as the first element of its datum, which is the way to
    // the dialog's window and its nodes.
    ev->topFrameDatum(&datum);
    U_val dialog = datum.getArrayZ()->valAtIndex(0);
    auto* window = static_cast<K_windowApi*>(U::apiFromObjectMap(dialog.getMapZ(), S::windowApi.get()));
    REQUIRE(window);
    K_domApi* dom = K_windowApi::innermostDom(window);
    REQUIRE(dom);
    CHECK(dom->findNodeWithTagAndClass(nullptr, S::button.get(), S::k_yes.get()));
    if (button) {
      U_map* node = dom->findNodeWithTagAndClass(nullptr, S::button.get(), button);
      REQUIRE(node);
      // Marking the button's node as applied takes the place of a click; the waiting command finds
      // the mark when it is stepped again.
      dom->addClass(node, S::applied.get());
    } else {
      window->setClosed(true);
    }
    // Unlike the first loop this one does not stop at a waiting step, because the answer is now
    // there and the wait has to end by itself.
    for (int i = 0; i < 100000 && !ev->isDone(); ++i) ev->step();
    REQUIRE(ev->isDone());
    REQUIRE_FALSE(ev->hasError());
    U_val value;
    ev->getValue(&value);
    return stringified(value);
  }
  // A closed session has no window, while the session itself is still there to be asked.
  bool open() const { return s->window() != nullptr; }
  size_t entries() const { return windows.getArrayZ()->length(); }
};

}  // namespace

TEST_CASE("a dirty table editor asks before it closes", "[k][edit]") {
  struct Case {
    const char* what;
    U_symbol* button;
    bool withPath;
    const char* answer;
    bool closed;
    const char* file;  // out.txt afterwards
  };
  const Case cases[] = {
      {"Save writes the file, then closes", S::k_yes.get(), true, "ok", true, "Animal\r\nWolf\r\n"},
      {"Don't save closes and writes nothing", S::k_no.get(), true, "ok", true, "Animal\r\nDog\r\n"},
      {"Cancel keeps the window", S::k_cancel.get(), true, "error", false, "Animal\r\nDog\r\n"},
      {"a dialog closed unanswered keeps the window", nullptr, true, "error", false, "Animal\r\nDog\r\n"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    Closing t;
    t.openDirty(c.withPath);
    REQUIRE(t.entries() == 1);
    // Here ok only means that the question was queued. Whether the window closed is known from the
    // value of the queued command, which is what answer returns.
    CHECK(t.run(u"[close b]") == "ok");
    // Nothing closes while the question is open, and asking again adds none.
    CHECK(t.open());
    CHECK(t.run(u"[close b]") == "ok");
    CHECK(t.open());
    CHECK(t.answer(c.button) == c.answer);
    CHECK(t.open() != c.closed);
    CHECK(t.entries() == (c.closed ? 0u : 1u));
    CHECK(t.read("out.txt") == c.file);
    if (!c.closed) {
      // The session still has its changes, and the next close asks again.
      CHECK(t.s->dirty());
      // A cancel must also clear the mark that a question is pending. If it stayed set, this close
      // would queue nothing and the window could never be closed.
      CHECK(t.run(u"[close b]") == "ok");
      CHECK(t.queue.getArrayZ()->length() == 1);
      CHECK(t.answer(S::k_no.get()) == "ok");
      CHECK(!t.open());
    }
  }
}

TEST_CASE("Save without a file name asks for one; its cancel keeps the window", "[k][edit]") {
  for (bool chosen : {true, false}) {
    INFO(chosen);
    Closing t;
    // Without a first save the session has no file name, so the Yes button has to go through the
    // file dialog.
    t.openDirty(false);
    if (chosen) {
      const std::string p = t.path("new.txt");
      t.files->queueAnswer(std::u16string(p.begin(), p.end()));
    } else {
      t.files->queueCancel();
    }
    CHECK(t.run(u"[close b]") == "ok");
    CHECK(t.answer(S::k_yes.get()) == (chosen ? "ok" : "error"));
    // Both the chosen name and the cancel are used up, so the dialog was shown in either case.
    CHECK(t.files->pendingAnswers() == 0);
    CHECK(t.open() != chosen);
    // The dialog's first filter writes a byte-order mark first.
    const std::string written = t.read("new.txt");
    // Only the end is compared because of the mark in front. After the cancel no file was made,
    // and reading it gives empty text.
    if (chosen) CHECK(written.ends_with("Animal\r\nWolf\r\n"));
    else CHECK(written.empty());
  }
}

TEST_CASE("a dirty table editor's quit chains on only after it closed", "[k][edit]") {
  for (U_symbol* button : {S::k_no.get(), S::k_cancel.get()}) {
    const bool closes = button == S::k_no.get();
    INFO(closes);
    Closing t;
    U_val first;
    // This editor is opened first and has no changes. Its only part is to be the window left over,
    // to which the quit can pass on.
    t.ev->evaluateText(&first, u"[setq a [tableEdit]]");
    t.openDirty(true);
    REQUIRE(t.entries() == 2);
    CHECK(t.run(u"[quit b]") == "ok");
    CHECK(t.answer(button) == (closes ? "ok" : "error"));
    CHECK(t.open() != closes);
    U_array* queue = t.queue.getArrayZ();
    // answer emptied the queue before running the command, so an entry here is the chained quit.
    // After a cancel there must be none, or the other window would close although the user chose
    // to stay.
    REQUIRE(queue->length() == (closes ? 1u : 0u));
    if (closes) {
      CHECK(queue->arrayAtIndexZ(0)->symbolAtIndexZ(0) == S::quit.get());
      CHECK(K_tableEdit::sessionOfMap(queue->arrayAtIndexZ(0)->valAtIndex(1)) == K_tableEdit::sessionOfMap(first));
    }
  }
}

TEST_CASE("the window's close command takes the same road", "[k][edit]") {
  Closing t;
  t.openDirty(true);
  K_windowApi* window = t.s->window();
  REQUIRE(window);
  // The window's close box leaves the closing to the session.
  CHECK(window->property(K_windowApi::closeAsksProperty()).isTruthy());
  K_platformEvent close;
  close.type = 8;
  bool handled = false;
  // The event only queues the question, just as the script's close does, so the window is still
  // open right after it.
  t.s->handleEvent(close, &handled);
  CHECK(handled);
  CHECK(t.open());
  CHECK(t.answer(S::k_cancel.get()) == "error");
  CHECK(t.open());
  // The same event works again after a cancel, and this time Save writes Wolf over the Dog saved
  // by openDirty.
  t.s->handleEvent(close, &handled);
  CHECK(t.answer(S::k_yes.get()) == "ok");
  CHECK(!t.open());
  CHECK(t.read("out.txt") == "Animal\r\nWolf\r\n");
}

TEST_CASE("a clean table editor, or one without a command queue, closes at once", "[k][edit]") {
  Closing t;
  SECTION("clean") {
    t.ev->evaluateText(&t.b, u"[setq b [tableEdit]]");
    t.s = K_tableEdit::sessionOfMap(t.b);
    CHECK(t.run(u"[close b]") == "ok");
    CHECK(!t.open());
    // With nothing to lose no question is queued, and the ok above already means closed.
    CHECK(t.queue.getArrayZ()->length() == 0);
  }
  SECTION("no command queue") {
    t.openDirty(true);
    // Cleared before the second editor is made, so that one finds no queue; the editor from
    // openDirty plays no further part.
    t.ev->setVariable(S::commandQueue_, U_val(), false);
    U_val other;
    t.ev->evaluateText(&other, u"[tableEdit]");
    K_tableEditSession* quiet = K_tableEdit::sessionOfMap(other);
    REQUIRE(quiet);
    // The table made without arguments already has a row and a column A, so one edit is enough to
    // make it dirty.
    U_val edit = U::read(u"[{[A \"x\"]}]");
    U_val one = U_val::newArray({U_val(quiet->table()->storeRows()->mapAtIndexZ(0))});
    quiet->table()->rowStore()->setRowsProps(one.getArrayZ(), edit.getArrayZ(), false);
    REQUIRE(quiet->dirty());
    // The question can only run as a queued command. Without a queue the session closes at once
    // and its edit is dropped, as it could otherwise not be closed at all.
    CHECK(stringified(quiet->closeForScript()) == "ok");
    CHECK(quiet->window() == nullptr);
  }
}
