// The scripts' open and save dialogs chosen by the kind of file.
#include <catch.hpp>

#include "dialog_test_support.h"
#include "k/dialog/k_dialog_data.h"

TEST_CASE("The kind's filter is the first in table order, whatever the argument order", "[dialog][files]") {
  DialogScript s;
  s.files->queueAnswer(u"/shows/site.skp");
  // :text is written first, yet the filter checked below is the model's, so the order of the
  // arguments does not decide.
  U_val chosen = s.run(u"[getFilenameToOpen :text :model :title \"||Open a model\" :directory \"/shows\"]");
  CHECK(u8(chosen.getWcsPermissive()) == "/shows/site.skp");
  REQUIRE(s.files->requests().size() == 1);
  const K_fileDialogRequest& request = s.files->requests()[0];
  CHECK_FALSE(request.save);
  // One backslash parts the label from the pattern, and two end the list.
  CHECK(u8(request.filter) == "SKP (SketchUp)\\*.skp\\\\");
  CHECK(u8(request.title) == "Open a model");
  CHECK(u8(request.initialFolder) == "/shows");
  CHECK(request.parent == nullptr);
  CHECK(request.defaultExtension.empty());
}

TEST_CASE("Each kind offers its one filter", "[dialog][files]") {
  struct Kind {
    const char16_t* script;
    const char* filter;
  };
  const Kind kinds[] = {
      {u"[getFilenameToOpen :song]", "MP3/WAV\\*.mp3;*.wav\\\\"},
      {u"[getFilenameToSave :png]", "PNG\\*.png\\\\"},
      {u"[getFilenameToSave :movie]", "MP4\\*.mp4\\\\"},
      {u"[getFilenameToOpen :soundTrack]", "WAV\\*.wav\\\\"},
      {u"[getFilenameToOpen :text]", "TXT\\*.txt\\\\"},
      {u"[getFilenameToOpen :image]", "Images (PNG, JPEG, BMP, TGA)\\*.png;*.jpg;*.jpeg;*.bmp;*.tga\\\\"},
  };
  DialogScript s;
  for (const Kind& kind : kinds) {
    INFO(u8(kind.script));
    s.files->queueAnswer(u"/tmp/chosen");
    CHECK(u8(s.run(kind.script).getWcsPermissive()) == "/tmp/chosen");
    CHECK(u8(s.files->requests().back().filter) == kind.filter);
    // The title used when the script gives none.
    CHECK(u8(s.files->requests().back().title) == "Select File");
  }
  // The six kinds above and :model from the test before; a kind added to the table has to be
  // counted here.
  CHECK(K_dialog::fileKinds().size() == 7);
}

TEST_CASE("No kind, a text to save, and a cancel answer error", "[dialog][files]") {
  DialogScript s;
  // Neither of the two refused calls may use this answer up; the first valid call below receives
  // it.
  s.files->queueAnswer(u"/tmp/never");
  // Text files can be opened but not saved through these dialogs, so the kind counts as none here.
  CHECK(s.printed(u"[getFilenameToSave :text]") == "error");
  CHECK(s.printed(u"[getFilenameToOpen :title \"Pick\"]") == "error");
  // No dialog opened: the answer waits.
  CHECK(s.files->requests().empty());
  CHECK(s.files->pendingAnswers() == 1);
  CHECK(u8(s.run(u"[getFilenameToOpen :text]").getWcsPermissive()) == "/tmp/never");
  s.files->queueCancel();
  s.files->queueCancel();
  CHECK(s.printed(u"[getFilenameToOpen :song]") == "error");
  CHECK(s.printed(u"[getFilenameToSave :song]") == "error");
  // One text dialog and two cancelled ones: a cancel is still a request, while the refused calls
  // made none.
  CHECK(s.files->requests().size() == 3);
  // A window that is not one gives no owner.
  s.files->queueAnswer(u"/tmp/x.wav");
  CHECK(u8(s.run(u"[getFilenameToSave :soundTrack :ownershipParent '{[a 1]}]").getWcsPermissive()) == "/tmp/x.wav");
  CHECK(s.files->requests().back().parent == nullptr);
  CHECK(s.files->requests().back().save);
}
