// The pixel viewer on the headless platform: its zoom steps, the store
// painted into a canvas of the test's own (centred, from its edge, never
// outside the canvas), the window made for it, files that are not offered,
// events, close and quit.
#include <catch.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "k/dom/k_dom_api.h"
#include "k/edit/k_pixel_edit_session.h"
#include "k/edit/k_pixel_store.h"
#include "k/edit/k_table_edit_session.h"
#include "k/files/k_file_dialogs.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_null_platform.h"
#include "k/window/k_window_api.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Pixels are 0xAARRGGBB words. kRed is what the script colour "ff0000" turns into, since six
// digits get an opaque alpha.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
// A value that neither the background nor any store in these tests has, so a word nobody wrote can
// be told from a painted one.
constexpr uint32_t kGuard = 0xDEADBEEFu;

// A canvas of a fixed size whose pixels sit between guard words, so that a
// write outside it shows; it can refuse to lend them.
class TestCanvas : public K_canvasApi {
 public:
  // Every word starts as kGuard, the pixels included, so a pixel still reading kGuard was not
  // painted. For 512 x 316 that is 161792 pixels between two runs of 64 words.
  TestCanvas(int32_t width, int32_t height)
      : width_(width), height_(height), words_(size_t(width) * size_t(height) + 2 * kPad, kGuard) {}
  // When false, lockPixels answers 1 and leaves the view and the lock count alone.
  bool lend = true;
  // Counts successful locks only, which lets a test tell a real paint from an update that was
  // skipped.
  int locks = 0;

  int canvasSize(int32_t* w, int32_t* h) override {
    *w = width_;
    *h = height_;
    return 0;
  }
  // The view starts behind the front pad and its stride is the width, so writing just above the
  // first row or below the last one hits a guard word. Writing past the right edge lands in the
  // next row instead, which only boxOf or at can show.
  int lockPixels(K_pixmap* out) override {
    if (!lend) return 1;
    ++locks;
    out->width_ = width_;
    out->height_ = height_;
    out->stride_ = width_;
    out->pixels_ = words_.data() + kPad;
    return 0;
  }
  // Taking the pointer back ends the loan: the words stay owned by the canvas, and the view cannot
  // reach them after the unlock.
  int unlockPixels(K_pixmap* view) override {
    view->pixels_ = nullptr;
    return 0;
  }
  uint32_t at(int32_t x, int32_t y) const { return words_[kPad + size_t(y) * size_t(width_) + size_t(x)]; }
  // Checks both pads in one pass, the front from its first word and the back from its last.
  bool guardsWhole() const {
    for (size_t i = 0; i < kPad; ++i)
      if (words_[i] != kGuard || words_[words_.size() - 1 - i] != kGuard) return false;
    return true;
  }
  // The bounding box of the pixels of a colour: x, y, width, height.
  std::vector<int32_t> boxOf(uint32_t colour) const {
    // The box starts inside out, so the first match sets all four edges. If nothing matches, x1
    // stays -1 and the result is an empty vector. The edges are inclusive, hence the + 1: columns
    // 128 to 383 give a width of 256. Holes inside the box do not show.
    int32_t x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x)
        if (at(x, y) == colour) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  // Fills everything with kGuard again, so whatever is found afterwards was painted after the
  // resize. A view lent earlier must not be used any more, because the words may have moved.
  void resize(int32_t width, int32_t height) {
    width_ = width, height_ = height;
    words_.assign(size_t(width) * size_t(height) + 2 * kPad, kGuard);
  }

 private:
  static constexpr size_t kPad = 64;
  int32_t width_, height_;
  std::vector<uint32_t> words_;
};

// The evaluator and this struct hold the same queue and window arrays, so a test reads directly
// what the sessions append to them.
struct PixelSessions {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  std::shared_ptr<K_scriptedFileDialogs> files = std::make_shared<K_scriptedFileDialogs>();
  U_evaluator* ev = new U_evaluator();
  U_val queue = U_val::newArray();
  U_val windows = U_val::newArray();

  // The platform is handed over as a bare pointer, so it has to outlive the evaluator. The
  // scripted dialogs replace the platform's own before any script runs, which keeps every file
  // question answerable from the test.
  PixelSessions() {
    platform->services().fileDialogs = files;
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->setVariable(S::commandQueue_, queue, false);
    ev->setVariable(S::appWindows_, windows, false);
    ev->definePlatformFunctions();
    K_tableEdit::installOperations();
  }
  // The body runs before the members are destroyed, so the evaluator is released while the
  // platform it points to still exists.
  ~PixelSessions() { ev->release(); }
  // A copy would release the same evaluator a second time.
  PixelSessions(const PixelSessions&) = delete;
  PixelSessions& operator=(const PixelSessions&) = delete;

  U_val run(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    return out;
  }
  // [setq s [pixelEdit ...]] and the session it made.
  K_pixelEditSession* open(const char16_t* script) {
    // The pointer returned does not keep the session alive, and v is gone on return. The script
    // must therefore bind the map to a variable, as setq does, for the session to outlast this
    // call.
    U_val v = run(script);
    return K_pixelEdit::sessionOfMap(v);
  }
  // A canvas's updateCanvas, as the document's painter sends it.
  void update(K_pixelEditSession* s, TestCanvas& canvas) {
    U_val answer;
    s->handleCallback(&answer, 1, S::updateCanvas.get(), U_val(static_cast<void*>(&canvas)));
    // The answer is ok even if the canvas refused its pixels, so whether anything was painted has
    // to be asked from canvasPainted.
    CHECK(stringified(answer) == "ok");
  }
};

}  // namespace

TEST_CASE("the pixel viewer's zoom steps", "[k][edit]") {
  PixelSessions t;
  K_pixelEditSession* s = t.open(u"[setq s [pixelEdit [pixelStore 8 8]]]");
  REQUIRE(s);
  CHECK(s->scaleIndex() == K_pixelEditSession::kOneToOne);
  int32_t num = 0, den = 0;
  K_pixelEditSession::scaleOfIndex(s->scaleIndex(), &num, &den);
  // Packs the fraction into one number for a single comparison: 1/1 gives 101, 16/1 gives 1601 and
  // 1/16 gives 116. It is unambiguous while the denominator stays below 100.
  CHECK(num * 100 + den == 101);
  SECTION("up to 16/1, and no further") {
    // 1/1 is index 4, and seven steps lead through 2, 3, 4, 6, 8 and 12 to 16/1 at index 11.
    for (int i = 0; i < 7; ++i) CHECK(stringified(t.run(u"[incrementScaleIndex s 1]")) == "ok");
    K_pixelEditSession::scaleOfIndex(s->scaleIndex(), &num, &den);
    CHECK(num * 100 + den == 1601);
    // A step that cannot move the index is an error, while one that is merely cut short, as in the
    // next sections, is ok.
    CHECK(stringified(t.run(u"[incrementScaleIndex s 1]")) == "error");
    CHECK(s->scaleIndex() == 11);
  }
  SECTION("down past the end stops at 1/16") {
    // 4 - 20 would be -16. The index is cut to 0, and because it moved the answer is ok; the next
    // step down starts at 0, cannot move and fails.
    CHECK(stringified(t.run(u"[incrementScaleIndex s -20]")) == "ok");
    K_pixelEditSession::scaleOfIndex(s->scaleIndex(), &num, &den);
    CHECK(num * 100 + den == 116);
    CHECK(stringified(t.run(u"[incrementScaleIndex s -1]")) == "error");
  }
  SECTION("a step that does not move, or is no integer") {
    // A zero step, a text, a missing argument and a fraction. All run on one session, so an index
    // changed by one of them would also show in the rounds after it.
    for (const char16_t* script : {u"[incrementScaleIndex s 0]", u"[incrementScaleIndex s \"1\"]",
                                   u"[incrementScaleIndex s]", u"[incrementScaleIndex s 1.5]"}) {
      INFO(stringified(U_val(script)));
      CHECK(stringified(t.run(script)) == "error");
      CHECK(s->scaleIndex() == K_pixelEditSession::kOneToOne);
    }
  }
  SECTION("huge steps stay on the table") {
    // 4 + 2147483647 does not fit in 32 signed bits, so a plain 32-bit sum would overflow instead
    // of stopping at 11. The step back down starts from 11 and must stop at 0.
    CHECK(stringified(t.run(u"[incrementScaleIndex s 2147483647]")) == "ok");
    CHECK(s->scaleIndex() == 11);
    CHECK(stringified(t.run(u"[incrementScaleIndex s -2147483648]")) == "ok");
    CHECK(s->scaleIndex() == 0);
  }
  SECTION("the scale table has no 5/1 and no 10/1") {
    // Joined into one text, the whole table shows up in a failure message. Each entry adds a
    // space, so the expected text ends with one too.
    std::string table;
    for (int32_t i = 0; i < K_pixelEditSession::kScaleSteps; ++i) {
      K_pixelEditSession::scaleOfIndex(i, &num, &den);
      table += std::to_string(num) + "/" + std::to_string(den) + " ";
    }
    CHECK(table == "1/16 1/8 1/4 1/2 1/1 2/1 3/1 4/1 6/1 8/1 12/1 16/1 ");
  }
}

TEST_CASE("the pixel viewer paints its store into the canvas", "[k][edit]") {
  PixelSessions t;
  K_pixelEditSession* s = t.open(u"[setq s [pixelEdit [pixelStore 256 256 \"ff0000\"] :noScrollBars]]");
  REQUIRE(s);
  // The canvas belongs to the test and not to the session's window, so its size can be chosen and
  // changed freely.
  TestCanvas canvas(512, 316);
  SECTION("centred on white at 1/1, from the top-left corner at 2/1") {
    t.update(s, canvas);
    CHECK(s->canvasPainted());
    // (512 - 256) / 2 = 128 and (316 - 256) / 2 = 30. The store covers columns 128 to 383 and rows
    // 30 to 285, and the four probes below sit one pixel outside each edge.
    CHECK((canvas.boxOf(kRed) == std::vector<int32_t>{128, 30, 256, 256}));
    CHECK(canvas.at(127, 100) == kWhite);
    CHECK(canvas.at(384, 100) == kWhite);
    CHECK(canvas.at(200, 29) == kWhite);
    CHECK(canvas.at(200, 286) == kWhite);
    CHECK(stringified(t.run(u"[incrementScaleIndex s 1]")) == "ok");
    // A zoom step clears the painted mark. Without that, the next update would find an unchanged
    // canvas size and leave the old picture standing.
    CHECK(!s->canvasPainted());
    t.update(s, canvas);
    // 512 x 512 from (0, 0): the lower 196 rows fall outside.
    CHECK((canvas.boxOf(kRed) == std::vector<int32_t>{0, 0, 512, 316}));
    CHECK(canvas.guardsWhole());
  }
  SECTION("a canvas that lends no pixels stays unpainted until the next update") {
    canvas.lend = false;
    // A refused lock must not count as painted, or the canvas would stay blank once it lends
    // again, its size being the same.
    t.update(s, canvas);
    CHECK(!s->canvasPainted());
    CHECK(canvas.at(0, 0) == kGuard);
    canvas.lend = true;
    t.update(s, canvas);
    CHECK(s->canvasPainted());
    CHECK(canvas.at(0, 0) == kWhite);
  }
  SECTION("a painted canvas is painted again only when its size changes") {
    t.update(s, canvas);
    t.update(s, canvas);
    // The second update finds the same size and zoom and does not even lock the canvas.
    CHECK(canvas.locks == 1);
    // The session is not told about the resize; it has to notice the new size in the next update.
    // (300 - 256) / 2 = 22 gives the left edge.
    canvas.resize(300, 200);
    t.update(s, canvas);
    CHECK(canvas.locks == 2);
    // 256 x 256 is taller than 200: from the top, centred across.
    CHECK((canvas.boxOf(kRed) == std::vector<int32_t>{22, 0, 256, 200}));
  }
  SECTION("shrunk, a store keeps its centre") {
    // Two steps down from 1/1 is 1/4, so 256 becomes 64. The margins are (512 - 64) / 2 = 224 and
    // (316 - 64) / 2 = 126.
    CHECK(stringified(t.run(u"[incrementScaleIndex s -2]")) == "ok");
    t.update(s, canvas);
    CHECK((canvas.boxOf(kRed) == std::vector<int32_t>{224, 126, 64, 64}));
  }
}

TEST_CASE("the largest stores at 16/1 stay inside the canvas", "[k][edit]") {
  PixelSessions t;
  // The boxes at 16/1: 16384 x 1 scales to 262144 x 16, which is cut to the canvas width and
  // centred down at (316 - 16) / 2 = 150. 1 x 16384 is 16 wide and starts at (512 - 16) / 2 = 248.
  // 8192 x 8192 overflows both ways and covers the whole canvas.
  struct Case {
    const char16_t* script;
    std::vector<int32_t> box;
  } cases[] = {
      {u"[setq s [pixelEdit [pixelStore 16384 1 \"ff0000\"] :noScrollBars]]", {0, 150, 512, 16}},
      {u"[setq s [pixelEdit [pixelStore 1 16384 \"ff0000\"] :noScrollBars]]", {248, 0, 16, 316}},
      {u"[setq s [pixelEdit [pixelStore 8192 8192 \"ff0000\"] :noScrollBars]]", {0, 0, 512, 316}},
  };
  for (const Case& c : cases) {
    INFO(stringified(U_val(c.script)));
    // Each script binds s anew, so the zoom command below reaches the session of this round.
    K_pixelEditSession* s = t.open(c.script);
    REQUIRE(s);
    // Twenty steps are cut to index 11, which is 16/1.
    CHECK(stringified(t.run(u"[incrementScaleIndex s 20]")) == "ok");
    TestCanvas canvas(512, 316);
    t.update(s, canvas);
    CHECK(canvas.boxOf(kRed) == c.box);
    CHECK(canvas.guardsWhole());
    int64_t w = 0, h = 0;
    // 16384 * 16 = 262144. The call only calculates from the sizes given, so it can take 16384 x
    // 16384 although no store may be that large.
    K_pixelEditSession::scaledSize(16384, 16384, 11, &w, &h);
    CHECK(w == 262144);
  }
}

TEST_CASE("the pixel viewer's window, store and interfaces", "[k][edit]") {
  PixelSessions t;
  SECTION("a window made for it: 512 x 316, untitled, with its menus") {
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit]]");
    REQUIRE(s);
    REQUIRE(s->window());
    // In this rectangle x and y hold the width and the height of the client area, not a position.
    CHECK(s->window()->clientRect().x == 512);
    CHECK(s->window()->clientRect().y == 316);
    CHECK(U_val(false, s->window()->title()).toStdString() == "Unnamed file");
    CHECK(s->menusAdded());
    // Without a store given the session shows a new default one.
    K_pixelStore* store = K_pixelStore::ofMap(s->pixelStore());
    REQUIRE(store);
    CHECK(store->pixmap().width_ == 256);
    CHECK(store->pixmap().pixels_[0] == K_pixelStore::kBlack);
    // A session that makes its own window also enters itself in the application's window list,
    // which quit later uses to find the next one.
    REQUIRE(t.windows.getArrayZ()->length() == 1);
    CHECK(K_pixelEdit::sessionOfMap(t.windows.getArrayZ()->valAtIndex(0)) == s);
  }
  SECTION("the menus: a View menu of the zoom, no Add rows, its shortcuts") {
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit]]");
    REQUIRE(s);
    U_val action;
    CHECK(K_windowApi::menuItemActionById(&action, s->menus(), U::internSymbol(u"menuItemScaleUp")) == Ok);
    // The word this stands for the session: when the action is queued, its place is taken by the
    // session's map, as the events test reads at position 1.
    CHECK(stringified(action) == "[incrementScaleIndex this 1]");
    CHECK(K_windowApi::menuItemActionById(&action, s->menus(), U::internSymbol(u"menuItemAddRows")) != Ok);
    CHECK(stringified(s->shortcuts()->valAtKey(U::internSymbol(u"menuItemScaleUp"))) == "[\"control\" \"p\"]");
    CHECK(stringified(s->shortcuts()->valAtKey(U::internSymbol(u"menuItemScaleDown"))) == "[\"control\" \"l\"]");
    CHECK(stringified(s->shortcuts()->valAtKey(U::internSymbol(u"menuItemClose"))) == "[\"control-shift\" \"o\"]");
  }
  SECTION("the store shown is the script's own map") {
    U_val store = t.run(u"[setq p [pixelStore 4 4 \"00ff00\"]]");
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit p]]");
    REQUIRE(s);
    // Comparing the store pointers proves that the session shows the same object and not an equal
    // copy, so changes the script makes to its store concern this one.
    CHECK(K_pixelStore::ofMap(s->pixelStore()) == K_pixelStore::ofMap(store));
  }
  SECTION("a map that carries no store gives a default one; rows are refused") {
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit {[a 1]}]]");
    REQUIRE(s);
    // A map without a store is tolerated and replaced by the default of 256 x 256, whereas an
    // array of rows is an error.
    CHECK(K_pixelStore::ofMap(s->pixelStore())->pixmap().width_ == 256);
    CHECK(stringified(t.run(u"[pixelEdit '[[\"Animal\"] [\"Dog\"]]]")) == "error");
  }
  SECTION("queryInterface answers its five interfaces and nothing else") {
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit]]");
    REQUIRE(s);
    for (U_symbol* name :
         {S::pasteApi.get(), S::saveApi.get(), S::quitApi.get(), S::closeApi.get(), S::incrementScaleIndexApi.get()})
      CHECK(s->queryInterface(name, nullptr, s) != nullptr);
    // windowApi is among the refused ones although the session has a window, which is reached
    // through window() instead.
    for (U_symbol* name : {S::activeTableApi.get(), S::addEmptyRowsApi.get(), S::windowApi.get()})
      CHECK(s->queryInterface(name, nullptr, s) == nullptr);
  }
  SECTION("save, paste and open answer error and write nothing") {
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit]]");
    REQUIRE(s);
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/corvel_pixel_edit_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string target = folder + "/out.png";
    // The path reaches the scripts through a variable, so it needs no quoting inside their text.
    t.ev->setVariable(U::internSymbol(u"target_"), U_val::newText(std::u16string(target.begin(), target.end()).c_str()),
                      false);
    CHECK(stringified(t.run(u"[save s target_]")) == "error");
    // With a path given, save fails without opening a dialog.
    CHECK(t.files->requests().empty());
    t.files->queueAnswer(std::u16string(target.begin(), target.end()));
    // Without a path save does ask, which uses up the queued answer, and it still fails after a
    // file was chosen.
    CHECK(stringified(t.run(u"[save s]")) == "error");
    REQUIRE(t.files->requests().size() == 1);
    CHECK(t.files->requests()[0].save);
    CHECK(stringified(t.run(u"[save s :dontAskPathname]")) == "error");
    struct stat info;
    // stat fails because the file does not exist: none of the three saves left even an empty one
    // behind.
    CHECK(stat(target.c_str(), &info) != 0);
    CHECK(stringified(t.run(u"[paste s]")) == "error");
    CHECK(stringified(U_val(false, s->window()->title())) != "");
    t.files->queueAnswer(std::u16string(target.begin(), target.end()));
    CHECK(stringified(t.run(u"[pixelEditOpen]")) == "error");
    // The open dialog was really shown and took the answer. The failure comes after it and adds no
    // window to the list.
    CHECK(t.files->pendingAnswers() == 0);
    CHECK(!t.files->requests().back().save);
    CHECK(t.windows.getArrayZ()->length() == 1);
    std::string command = "rm -rf '" + folder + "'";
    REQUIRE(std::system(command.c_str()) == 0);
  }
}

TEST_CASE("the pixel viewer's events, close and quit", "[k][edit]") {
  PixelSessions t;
  SECTION("a menu command and a shortcut queue their action with the session") {
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit]]");
    REQUIRE(s);
    K_platformEvent menu;
    menu.type = 7;
    U_symbol* item = U::internSymbol(u"menuItemScaleDown");
    // A menu event carries its item as a symbol pointer, whose bytes are copied into the event
    // from x on.
    std::memcpy(&menu.x, &item, sizeof item);
    bool handled = false;
    s->handleEvent(menu, &handled);
    CHECK(handled);
    K_platformEvent key;
    // This key matches the shortcut of menuItemScaleUp, so the second queued command carries the
    // step 1, where the menu item queued -1.
    key.type = K_platformEvent::TypeSpecialKey;
    key.x = 'P';
    key.modifiers = 2;
    key.extra1 = 1;
    s->handleEvent(key, &handled);
    CHECK(handled);
    U_array* queue = t.queue.getArrayZ();
    REQUIRE(queue->length() == 2);
    CHECK(stringified(queue->arrayAtIndexZ(0)->valAtIndex(0)) == "incrementScaleIndex");
    CHECK(K_pixelEdit::sessionOfMap(queue->arrayAtIndexZ(0)->valAtIndex(1)) == s);
    CHECK(stringified(queue->arrayAtIndexZ(0)->valAtIndex(2)) == "-1");
    CHECK(stringified(queue->arrayAtIndexZ(1)->valAtIndex(2)) == "1");
    // The queued command runs through the own map.
    U_val command = queue->valAtIndex(1);
    U_val out;
    // Only the second command is evaluated. The zoom out from the menu stays in the queue, so the
    // index ends one above 1/1.
    t.ev->evaluate(&out, command);
    CHECK(stringified(out) == "ok");
    CHECK(s->scaleIndex() == K_pixelEditSession::kOneToOne + 1);
  }
  SECTION("without a command queue every event is taken and ignored") {
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit]]");
    REQUIRE(s);
    // The variable is cleared between the two sessions. s keeps the queue it found when it was
    // made, while the second one finds none, and the two therefore treat an unknown event
    // differently below.
    t.ev->setVariable(S::commandQueue_, U_val(), false);
    U_val other = t.run(u"[setq s2 [pixelEdit]]");
    K_pixelEditSession* quiet = K_pixelEdit::sessionOfMap(other);
    REQUIRE(quiet);
    K_platformEvent close;
    close.type = 8;
    bool handled = false;
    quiet->handleEvent(close, &handled);
    CHECK(handled);
    // Even a close event does nothing without a queue to put the command into.
    CHECK(quiet->window() != nullptr);
    K_platformEvent unknown;
    unknown.type = 99;
    handled = false;
    quiet->handleEvent(unknown, &handled);
    CHECK(handled);
    // Set to the opposite of what is expected, so the check passes only if handleEvent writes the
    // flag itself.
    handled = true;
    s->handleEvent(unknown, &handled);
    CHECK(!handled);
  }
  SECTION("close on its own window, quit chained to the last window") {
    U_val first = t.run(u"[setq a [pixelEdit]]");
    U_val second = t.run(u"[setq b [pixelEdit]]");
    REQUIRE(t.windows.getArrayZ()->length() == 2);
    // Quit closes b at once, but for the window that remains it only queues a command, so the
    // windows go one by one.
    CHECK(stringified(t.run(u"[quit b]")) == "ok");
    CHECK(K_pixelEdit::sessionOfMap(second)->window() == nullptr);
    REQUIRE(t.queue.getArrayZ()->length() == 1);
    U_array* command = t.queue.getArrayZ()->arrayAtIndexZ(0);
    CHECK(command->symbolAtIndexZ(0) == S::quit.get());
    CHECK(K_pixelEdit::sessionOfMap(command->valAtIndex(1)) == K_pixelEdit::sessionOfMap(first));
    CHECK(stringified(t.run(u"[close a]")) == "ok");
    CHECK(t.windows.getArrayZ()->length() == 0);
    // Closing a session whose window is already gone is no error.
    CHECK(stringified(t.run(u"[close a]")) == "ok");
    U_val third = t.run(u"[setq c [pixelEdit :doNotChainQuit]]");
    t.run(u"[setq d [pixelEdit]]");
    CHECK(stringified(t.run(u"[quit c]")) == "ok");
    // The one entry is still the quit of a from before. The window of d is open, yet quitting c
    // queues nothing for it.
    CHECK(t.queue.getArrayZ()->length() == 1);
  }
  SECTION("on a caller's window close and quit answer error") {
    K_windowApi* window = t.platform->createWindow(false, 0, nullptr);
    REQUIRE(window);
    // The caller's window is passed in as an object map under S::window, the form in which a
    // script would hold it.
    t.ev->setVariable(U::internSymbol(u"w_"), U_val(false, U_map::newObjectMap(S::window.get(), window, window)),
                      false);
    K_pixelEditSession* s = t.open(u"[setq s [pixelEdit [pixelStore 2 2] w_]]");
    REQUIRE(s);
    CHECK(s->window() == window);
    // A session on a borrowed window leaves it as it was: no menus and no entry in the window
    // list. It also may not close it, so close and quit are refused and the window stays attached.
    CHECK(!s->menusAdded());
    CHECK(t.windows.getArrayZ()->length() == 0);
    CHECK(stringified(t.run(u"[close s]")) == "error");
    CHECK(stringified(t.run(u"[quit s]")) == "error");
    CHECK(s->window() == window);
  }
  SECTION("the session lives while a map carries it") {
    U_val a = t.run(u"[pixelEdit]");
    K_pixelEditSession* s = K_pixelEdit::sessionOfMap(a);
    REQUIRE(s);
    // One reference belongs to the map in a. The other lasts as long as the session's window is
    // open, and closing gives it up.
    CHECK(s->refCount() == 2);
    CHECK(stringified(s->closeForScript()) == "ok");
    CHECK(s->refCount() == 1);
  }
}
