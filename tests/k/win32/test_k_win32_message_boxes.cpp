// The desktop's message boxes without a display: the title and text go to
// standard error and OK answers at once; the box's text and buttons laid out.
#include <catch.hpp>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "k/win32/k_win32_message_boxes.h"
#include "k/win32/linux/k_linux_display.h"
#include "k/win32/linux/k_linux_message_box.h"

namespace {

// Standard error goes to a temporary file while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    char name[] = "/tmp/stderr_XXXXXX";
    fd_ = mkstemp(name);
    REQUIRE(fd_ >= 0);
    // The open descriptor keeps the file usable after its name is removed, so nothing is left in
    // /tmp even if a check ends the test early.
    unlink(name);
    // The copy has to be made before dup2 replaces descriptor 2, or there would be no way back to
    // the real standard error.
    saved_ = dup(2);
    dup2(fd_, 2);
  }
  ~StderrCapture() { restore(); }
  // What was written, and standard error back where it was.
  std::string take() {
    restore();
    std::string text;
    char buffer[4096];
    // Descriptor 2 was a duplicate of fd_ and shared its file offset, which now stands after the
    // last byte written. Without going back to the start, the first read would return nothing.
    lseek(fd_, 0, SEEK_SET);
    ssize_t n = 0;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
  }

 private:
  void restore() {
    // A saved_ of -1 means standard error is already back. The destructor runs this again after
    // take(), and the second run must not touch descriptor 2.
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  int fd_ = -1;
  int saved_ = -1;
};

}  // namespace

TEST_CASE("Without a display the box goes to standard error and OK answers", "[messageBox]") {
  unsetenv("DISPLAY");
  // Stops the test if a display is still there, since a real box would wait for someone to press a
  // button.
  REQUIRE(K_linuxDisplay::shared() == nullptr);
  K_messageBoxRequest request;
  request.title = u"Corvel";
  request.text = u"Sorry, Corvel cannot render 3D graphics on this computer.\n\nPress OK to run without 3D graphics.";
  request.icon = K_messageBoxIcon::ErrorIcon;
  // Cancel is offered as well, so the OK below is a choice between two answers.
  request.buttons = K_messageBoxButtons::OkCancelButtons;
  K_win32MessageBoxes boxes;
  StderrCapture capture;
  K_messageBoxAnswer answer = boxes.showMessageBox(request);
  std::string written = capture.take();
  CHECK(answer == K_messageBoxAnswer::OkAnswer);
  // Searches instead of comparing the whole capture, so other lines on standard error do no harm.
  // The error icon becomes the "Error: " before the title.
  CHECK(written.find("Error: Corvel\nSorry, Corvel cannot render 3D graphics on this computer.\n\nPress OK to run "
                     "without 3D graphics.\n") != std::string::npos);
}

TEST_CASE("The box's text wraps at spaces within its width and keeps its paragraphs", "[messageBox]") {
  using K_linuxMessageBox::wrapText;
  std::vector<std::string> lines = wrapText("one two three four five six seven eight nine ten\n\nlast", 120);
  // The paragraph must take at least three lines, followed by the empty line between the
  // paragraphs and "last".
  REQUIRE(lines.size() >= 5);
  CHECK(lines[lines.size() - 2].empty());
  CHECK(lines.back() == "last");
  std::string joined;
  // Leaves out the last two lines. Adding 2 to i avoids subtracting from an unsigned size. The
  // space at a break belongs to neither line, so joining with one space restores the paragraph.
  for (size_t i = 0; i + 2 < lines.size(); ++i) joined += (i ? " " : "") + lines[i];
  CHECK(joined == "one two three four five six seven eight nine ten");
  // A word wider than the line is cut between characters, none lost.
  std::string word(60, 'W');
  // The leading é is two bytes, so counting bytes and counting characters give different cuts. The
  // lines joined without a separator must give back the same bytes.
  lines = wrapText("\xC3\xA9" + word, 100);
  REQUIRE(lines.size() > 1);
  std::string whole;
  for (const std::string& line : lines) whole += line;
  CHECK(whole == "\xC3\xA9" + word);
  CHECK((wrapText("", 100) == std::vector<std::string>{""}));
  // A newline at the end opens one more line, which is empty.
  CHECK((wrapText("a\n", 100) == std::vector<std::string>{"a", ""}));
}

TEST_CASE("The box's buttons are OK, then Cancel when asked for, inside the box", "[messageBox]") {
  K_linuxMessageBoxSpec spec;
  spec.text = "Short.";
  K_linuxMessageBoxLayout one = K_linuxMessageBox::layout(spec);
  REQUIRE(one.buttons.size() == 1);
  CHECK(one.buttons[0].label == "OK");
  spec.cancelButton = true;
  K_linuxMessageBoxLayout two = K_linuxMessageBox::layout(spec);
  REQUIRE(two.buttons.size() == 2);
  CHECK(two.buttons[1].label == "Cancel");
  for (const auto& b : two.buttons) {
    CHECK(b.x >= 0);
    CHECK(b.x + b.width <= two.width);
    CHECK(b.y + b.height <= two.height);
  }
  // OK must end at or before the point where Cancel begins, so the two cannot overlap.
  CHECK(two.buttons[0].x + two.buttons[0].width <= two.buttons[1].x);
}
