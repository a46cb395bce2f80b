// The open and save dialogs driven by scripted answers.
#include <catch.hpp>

#include <memory>

#include "k/files/k_file_dialogs.h"
#include "k/platform/k_platform_api.h"
#include "k_test_support.h"

// Drives the file dialogs through a scripted provider that is placed in the platform's services. A
// dialog call that reaches the provider takes the next queued answer or cancel, and the provider
// records the request so that it can be compared with the arguments. The first case uses the calls
// that allocate the chosen pathname, the second the calls that fill a caller's buffer. Status 0
// means a pathname was delivered, and a cancelled or refused call answers 1.
TEST_CASE("Dialogs answer what the script queued and pass the request on", "[file][dialogs]") {
  TestPlatform platform;
  auto dialogs = std::make_shared<K_scriptedFileDialogs>();
  platform.services().fileDialogs = dialogs;
  char16_t* chosen = nullptr;
  int index = -1;

  dialogs->queueAnswer(u"/srv/july.csv", 3);
  REQUIRE(K_fileDialogs::newFilenameToOpen(platform, &chosen, u"CSV\\*.*\\\\", u"/srv", u"Open", u"csv", 1, &index,
                                           nullptr) == 0);
  CHECK(U_val(chosen).toStdString() == "/srv/july.csv");
  CHECK(index == 3);
  // The pathname comes back as an array that the caller owns, so each successful call is paired
  // with a delete[].
  delete[] chosen;
  REQUIRE(dialogs->requests().size() == 1);
  const K_fileDialogRequest& open = dialogs->requests()[0];
  CHECK_FALSE(open.save);
  CHECK((open.filter == u"CSV\\*.*\\\\"));
  CHECK((open.initialFolder == u"/srv"));
  CHECK((open.title == u"Open"));
  CHECK((open.defaultExtension == u"csv"));
  CHECK(open.filterIndex == 1);

  dialogs->queueAnswer(u"/srv/out.pdf", 0);
  chosen = nullptr;
  REQUIRE(K_fileDialogs::newFilenameToSave(platform, &chosen, u"PDF\\*.PDF\\\\", nullptr, nullptr, u"pdf", u"out.pdf",
                                           0, nullptr, nullptr) == 0);
  CHECK(U_val(chosen).toStdString() == "/srv/out.pdf");
  delete[] chosen;
  CHECK(dialogs->requests()[1].save);
  CHECK((dialogs->requests()[1].suggestedName == u"out.pdf"));
  // The null folder passed above reaches the provider as an empty string.
  CHECK(dialogs->requests()[1].initialFolder.empty());
}

TEST_CASE("Dialogs fail when cancelled, when the answer does not fit, and without a provider", "[file][dialogs]") {
  TestPlatform platform;
  // Eight units hold at most seven characters and the terminator.
  char16_t buffer[8] = {u'z', 0};
  int index = 7;
  // No provider: cancelled.
  CHECK(platform.getFilenameToOpen(buffer, 8, nullptr, nullptr, nullptr, nullptr, 0, &index, nullptr) == 1);

  auto dialogs = std::make_shared<K_scriptedFileDialogs>();
  platform.services().fileDialogs = dialogs;
  dialogs->queueCancel();
  CHECK(platform.getFilenameToOpen(buffer, 8, nullptr, nullptr, nullptr, nullptr, 0, &index, nullptr) == 1);
  // The index still has its starting value, so a cancelled dialog does not write to it.
  CHECK(index == 7);
  // An empty queue cancels too.
  CHECK(platform.getFilenameToSave(buffer, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &index, nullptr) == 1);

  SECTION("a capacity below 2 answers without asking") {
    dialogs->queueAnswer(u"a");
    // One unit has room for the terminator only. The queued answer must still be there afterwards,
    // which shows that the provider was not asked.
    CHECK(platform.getFilenameToOpen(buffer, 1, nullptr, nullptr, nullptr, nullptr, 0, &index, nullptr) == 1);
    CHECK(dialogs->pendingAnswers() == 1);
    CHECK(platform.getFilenameToOpen(nullptr, 8, nullptr, nullptr, nullptr, nullptr, 0, &index, nullptr) == 1);
    CHECK(dialogs->pendingAnswers() == 1);
  }
  SECTION("a pathname that does not fit the buffer") {
    dialogs->queueAnswer(u"/srv/a.vey");  // 10 characters and the terminator
    CHECK(platform.getFilenameToOpen(buffer, 8, nullptr, nullptr, nullptr, nullptr, 0, &index, nullptr) == 1);
    // Six characters and the terminator take 7 of the 8 units. The call receives this answer and
    // not the long one, so the failed call before it had used up its own.
    dialogs->queueAnswer(u"/b.vey");
    CHECK(platform.getFilenameToOpen(buffer, 8, nullptr, nullptr, nullptr, nullptr, 0, &index, nullptr) == 0);
    CHECK((std::u16string(buffer) == u"/b.vey"));
  }
  SECTION("a suggested name too long for the buffer starts the dialog empty") {
    dialogs->queueCancel();
    CHECK(platform.getFilenameToSave(buffer, 8, nullptr, nullptr, nullptr, nullptr, u"far-too-long.vey", 0, nullptr,
                                     nullptr) == 1);
    // The suggestion has 16 characters, far over the 7 that fit. It is dropped whole and not cut
    // short, and the dialog is still asked.
    CHECK(dialogs->requests().back().suggestedName.empty());
  }
}
