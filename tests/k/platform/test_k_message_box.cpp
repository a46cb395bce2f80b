// The message-box service: the scripted provider tests drive, the stream
// fallback without a display, and the choice between them.
#include <catch.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "k/platform/k_message_box.h"
#include "k_test_support.h"

namespace {

// A request with two buttons, so that a queued answer applies to it. The owner is left at its
// default, which the test below finds to be null.
K_messageBoxRequest badGpuRequest() {
  K_messageBoxRequest request;
  request.title = u"Corvel";
  request.text = u"Sorry, no 3D.\n\nPress OK to run without 3D graphics.";
  request.icon = K_messageBoxIcon::ErrorIcon;
  request.buttons = K_messageBoxButtons::OkCancelButtons;
  return request;
}

// What a stream provider wrote into a temporary file.
std::string writtenBy(const K_messageBoxRequest& request, K_messageBoxAnswer* answer) {
  // The C library removes this file by itself when it is closed.
  std::FILE* file = std::tmpfile();
  REQUIRE(file != nullptr);
  K_streamMessageBoxes boxes(file);
  *answer = boxes.showMessageBox(request);
  // Needed between writing and reading on one stream: it flushes what was written and goes back to
  // the start.
  std::rewind(file);
  std::string text;
  char buffer[256];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace

TEST_CASE("The scripted provider answers in order, keeps every request, and answers OK by default", "[messageBox]") {
  TestPlatform platform;
  auto boxes = std::make_shared<K_scriptedMessageBoxes>();
  // The test keeps its own pointer to the provider, to queue answers and read the requests after
  // the platform has used it.
  platform.services().messageBoxes = boxes;

  // Nothing is queued yet, so this is the default answer.
  CHECK(K_showMessageBox(&platform, badGpuRequest()) == K_messageBoxAnswer::OkAnswer);
  boxes->queueAnswer(K_messageBoxAnswer::CancelAnswer);
  boxes->queueAnswer(K_messageBoxAnswer::OkAnswer);
  // A box with OK alone answers OK and leaves the queued answers for the boxes that ask.
  K_messageBoxRequest notice;
  notice.title = u"Corvel3D";
  notice.text = u"Low-performance GPU";
  notice.icon = K_messageBoxIcon::WarningIcon;
  CHECK(K_showMessageBox(&platform, notice) == K_messageBoxAnswer::OkAnswer);
  CHECK(boxes->pendingAnswers() == 2);
  // The two queued answers come out first in, first out, untouched by the notice before.
  CHECK(K_showMessageBox(&platform, badGpuRequest()) == K_messageBoxAnswer::CancelAnswer);
  CHECK(K_showMessageBox(&platform, badGpuRequest()) == K_messageBoxAnswer::OkAnswer);
  // The queue is empty again, so the default is back.
  CHECK(K_showMessageBox(&platform, badGpuRequest()) == K_messageBoxAnswer::OkAnswer);

  // One box before queueing, the notice and three more: the notice is kept too, although it took
  // no answer from the queue.
  REQUIRE(boxes->requests().size() == 5);
  const K_messageBoxRequest& first = boxes->requests()[0];
  CHECK(first.owner == nullptr);
  // The inner parentheses hand Catch a plain bool, so it need not print UTF-16 text.
  CHECK((first.title == u"Corvel"));
  CHECK((first.text == badGpuRequest().text));
  CHECK(first.icon == K_messageBoxIcon::ErrorIcon);
  CHECK(first.buttons == K_messageBoxButtons::OkCancelButtons);
  const K_messageBoxRequest& second = boxes->requests()[1];
  CHECK((second.title == u"Corvel3D"));
  CHECK(second.icon == K_messageBoxIcon::WarningIcon);
  // The notice never set its buttons, so OK alone is the default.
  CHECK(second.buttons == K_messageBoxButtons::OkButton);
}

TEST_CASE("Without a display the box goes to the stream and OK answers", "[messageBox]") {
  // Starts as Cancel, so the OK below must come from the provider.
  K_messageBoxAnswer answer = K_messageBoxAnswer::CancelAnswer;
  LogCapture log;
  std::string written = writtenBy(badGpuRequest(), &answer);
  CHECK(answer == K_messageBoxAnswer::OkAnswer);
  // The icon's word, a colon and the title make the first line; the text follows with its own
  // blank line kept and one line end added.
  CHECK(written == "Error: Corvel\nSorry, no 3D.\n\nPress OK to run without 3D graphics.\n");
  CHECK(log.contains("message box Corvel answered OK without a display"));

  K_messageBoxRequest info;
  info.title = u"Caf\u00E9";
  info.text = u"\u65E5\u672C";
  // With no icon set the word is Information. UTF-16 is written as UTF-8: U+00E9 becomes the bytes
  // C3 A9, and U+65E5 becomes E6 97 A5.
  CHECK(writtenBy(info, &answer) == "Information: Caf\xC3\xA9\n\xE6\x97\xA5\xE6\x9C\xAC\n");
  info.icon = K_messageBoxIcon::WarningIcon;
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  CHECK(writtenBy(info, &answer).rfind("Warning: ", 0) == 0);
}

TEST_CASE("Without a provider the platform's boxes answer OK", "[messageBox]") {
  TestPlatform platform;
  CHECK(K_showMessageBox(&platform, badGpuRequest()) == K_messageBoxAnswer::OkAnswer);
  // A null platform is allowed as well and gets the same answer.
  CHECK(K_showMessageBox(nullptr, badGpuRequest()) == K_messageBoxAnswer::OkAnswer);
}
