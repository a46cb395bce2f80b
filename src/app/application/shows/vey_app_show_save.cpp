// Saving a show to its .vey archive: the table text, the song and model lists
// and the media files are gathered first, then one archive is written beside
// the show file and renamed over it, so a failed or killed save leaves the
// previous file as it was. Assets whose cache files are gone are left out and
// named in the last message instead of failing the save.
#include <string>
#include <vector>

#include "app/application/shows/vey_app_shows.h"
#include "app/application/shows/vey_show_view_state.h"
#include "app/model/vey_asset_cache.h"
#include "app/show/vey_show.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_file_names.h"
#include "k/files/k_safe_save.h"
#include "k/files/k_zip_image.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

namespace {

U_val sym(const U_symbolConstant& s) { return U_val(s.get()); }

// Symbols are compared by pointer at each position, so an option counts wherever it stands in the
// list. A null list holds no option.
bool hasOption(U_array* args, U_symbol* option) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option) return true;
  return false;
}

// The pathname argument: a text first.
U_val pathnameArgument(U_array* args) {
  if (!args || args->length() == 0) return U_val();
  U_val first = args->valAtIndex(0);
  if (first.isWcs() || (first.isArray() && first.getArrayZ()->isString())) return first;
  return U_val();
}

// Takes over a heap text and frees it, so the caller must not use or delete the pointer
// afterwards. Null gives an empty string.
std::u16string takeText(char16_t* text) {
  std::u16string out = text ? text : u"";
  delete[] text;
  return out;
}

// The text of a name the lists hold as a symbol (or a text); empty without one.
std::u16string nameText(const U_val& name) {
  // Only these three kinds are asked for text. Any other value, undefined included, ends as an
  // empty name.
  const char16_t* text = name.isSymbol() || name.isWcs() || name.isArray() ? name.getWcsPermissive() : nullptr;
  return text ? text : u"";
}

// False covers both a name that has no cache path and a file that could not be read. The callers
// treat the two alike and count the asset as missing.
bool readCacheFile(const U_val& archivalName, std::string* out) {
  U_val path = Vey_appShows::assetCachePathname(archivalName);
  if (!path.isDefined()) return false;
  return Os::readWholeFile(U_string::toUtf8String(path.getWcsPermissive()), out, size_t(1) << 31) == 0;
}

// The encoder's buffer is copied into the vector and then released on success and failure alike,
// which is why it starts as null. A failed encoding gives an empty vector.
std::vector<uint8_t> encodedList(const U_val& list) {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  std::vector<uint8_t> out;
  if (U_string::newStandardEncodedTextFromVal(&bytes, &size, list) == Ok) out.assign(bytes, bytes + size);
  U_string::releaseChars(&bytes);
  return out;
}

}  // namespace

// An empty name gives an undefined value instead of a path, and readCacheFile tests for exactly
// that before it opens anything.
U_val Vey_appShows::assetCachePathname(const U_val& name) {
  const std::u16string text = nameText(name);
  return text.empty() ? U_val() : Vey_assetCache::pathname(text.c_str());
}

U_val Vey_appShows::lastMessageAnswer(const U_val& message) { return message.isDefined() ? message : U_val(); }

int Vey_appShows::restoreAfterFailedSave(const char16_t* showFile, const char16_t* saveBackup,
                                         const char16_t* failedFile) {
  // The archive is never written at the show file's name, so a failed save
  // leaves nothing there to move aside: only a save backup an older program
  // left goes back, and only when no show file stands in its place.
  (void)failedFile;
  std::string target = K_safeSave::systemPathname(host_->platform(), showFile);
  std::string backup = K_safeSave::systemPathname(host_->platform(), saveBackup);
  // Both tests are needed: the backup moves only into an empty place, so a show file that exists
  // is never replaced by an older one. The answer is Ok whether or not anything moved.
  if (K_safeSave::exists(backup) && !K_safeSave::exists(target)) K_safeSave::moveNoReplace(backup, target);
  return Ok;
}

// Runs one save and answers ok, cancel or error as a symbol. The reason for a failure, or the
// names of assets left out, stays in saveShowMessage_ until the next save, and a script fetches it
// with a second call that passes the lastMessage option.
U_val Vey_appShows::saveShowForScript(U_array* rest) {
  // This query has to come before the reset below, which would otherwise wipe the very message
  // being asked for.
  if (hasOption(rest, S::kw_lastMessage.get())) return lastMessageAnswer(saveShowMessage_);
  saveShowMessage_ = U_val();
  Vey_show* show = activeShow_;
  // An id counts only as the integer right after its option, and the last such pair wins. The
  // bound i + 1 keeps the look-ahead inside the list: with one argument, 0 + 1 < 1 is false and
  // nothing is read. An id that matches no show leaves null here, so the save ends in an error and
  // does not fall back to the active show.
  for (uint32_t i = 0; rest && i + 1 < rest->length(); ++i)
    if (rest->symbolAtIndexZ(i) == S::kw_showId.get() && rest->valAtIndex(i + 1).isInt())
      show = showById(rest->valAtIndex(i + 1).getIntZ());
  if (!show) {
    U_LOG(u"No showBeingSaved");
    return sym(S::error);
  }
  const char16_t* title = host_->localizeText(u"||Save show as");
  const bool dontAsk = hasOption(rest, S::kw_dontAskPathname.get());
  const bool clearUnsaved = hasOption(rest, S::kw_clearUnsavedChanges.get());
  const bool renameAsSaved = hasOption(rest, S::kw_renameAsSaved.get());
  const bool deleteBackup = hasOption(rest, S::kw_deleteBackup.get());

  std::u16string chosen;
  U_val argument = pathnameArgument(rest);
  U_val filePath = show->filePath();
  // A pathname argument wins over everything else. Without one, dontAsk reuses the show's own
  // path, but a show that has no path yet still gets the dialog.
  if (argument.isDefined()) {
    chosen = takeText(K_pathname::newAppRelativePathname(*host_->platform(), argument.stringOrArrayStringBuffer()));
  } else if (dontAsk && filePath.isDefined()) {
    chosen = filePath.stringOrArrayStringBuffer();
  } else {
    std::u16string suggested;
    if (filePath.isDefined()) {
      const char16_t* path = filePath.stringOrArrayStringBuffer();
      // Only a known extension is exchanged for vey. A path with any other ending is suggested
      // whole, so no part of the name is lost.
      suggested = K_fileNames::knownExtension(path) ? takeText(K_fileNames::newPathnameWithExtension(path, u"vey"))
                                                    : std::u16string(path);
    }
    char16_t* answer = nullptr;
    int chosenFilter = 0;
    if (K_fileDialogs::newFilenameToSave(*host_->platform(), &answer, u"CORVEL3D\\*.vey\\\\", nullptr, title, nullptr,
                                         suggested.empty() ? nullptr : suggested.c_str(), 0, &chosenFilter,
                                         host_->appWindow()) != Ok ||
        !answer) {
      // The dialog can fail or give no name, and deleting a null answer is harmless, so one branch
      // serves both. No message is stored for a cancel.
      delete[] answer;
      U_LOG(u"Cancel get filename.");
      return sym(S::cancel);
    }
    chosen = takeText(answer);
  }
  U_LOG(u"saveShowApi() savePath ~p", U_val(chosen.c_str()));

  char16_t* stemText = K_fileNames::newPathnameWithoutExtension(chosen.c_str());
  if (!stemText || !*stemText) {
    delete[] stemText;
    U_LOG(u"Cannot create extp");
    U_LOG(u"pathStemString = NULL");
    return sym(S::error);
  }
  const std::u16string stem = takeText(stemText);
  // Both names are built from the stem, so the file gets the vey extension whatever was chosen:
  // the stem gala gives gala.vey and gala_bkp~.vey.
  const std::u16string showFile = stem + u".vey";
  const std::u16string saveBackup = stem + u"_bkp~.vey";

  // A save backup an older save left: the previous show file when none stands
  // at the show's name, so it goes back there; stale otherwise.
  {
    std::string target = K_safeSave::systemPathname(host_->platform(), showFile.c_str());
    std::string backup = K_safeSave::systemPathname(host_->platform(), saveBackup.c_str());
    Os::FileInfo info;
    // A folder that happens to have the backup's name is left alone.
    if (Os::lstat(backup, &info) == 0 && !info.isFolder) {
      if (!K_safeSave::exists(target)) K_safeSave::moveNoReplace(backup, target);
      // The target is tested again because the move may have failed. The backup is removed only
      // once a show file stands at the target, so the last copy is never deleted.
      if (K_safeSave::exists(target)) Os::removeFile(backup);
    }
  }

  // The camera and the table windows' columns go into the show's settings,
  // so that the file opens as the designer left it.
  Vey_showViewState::record(show);

  // Every byte first.
  U_val csv;
  // The array test guards getArrayZ() in the encoding step below.
  if (show->tables().showTablesCsv(&csv, true, true, nullptr) != Ok || !csv.isArray()) {
    U_LOG(u"Couldn't export CSV, including songs and models.");
    saveShowMessage_ = U_val::newFormatted(host_->localizeText(u"||The show could not be saved: {{~p}}"),
                                           U_val(u"the tables could not be written as text"));
    return sym(S::error);
  }
  uint8_t* tableBytes = nullptr;
  size_t tableLength = 0;
  if (K_file::newCsvBytes(&tableBytes, &tableLength, csv.getArrayZ(), S::txt.get(), U_string::EncodingUtf8, false,
                          U_char::LineEndingsLf, false, u'?') != Ok) {
    U_LOG(u"newBinaryFromCsv failed.");
    U_LOG(u"newBinaryFromCsv failed. csv = ~p", csv);
    saveShowMessage_ = U_val::newFormatted(host_->localizeText(u"||The show could not be saved: {{~p}}"),
                                           U_val(u"the tables could not be encoded"));
    return sym(S::error);
  }
  // The copy lets the raw buffer go at once, so the later returns have nothing to free. The vector
  // must outlive writeArchive, because the entry made from it holds only a pointer.
  std::vector<uint8_t> tables(tableBytes, tableBytes + tableLength);
  delete[] tableBytes;

  // The closing zero is one of the six bytes that sizeof counts, so it is written to the archive
  // too.
  static const uint8_t kVersion[6] = {'1', '0', '1', '0', '0', 0};
  std::vector<K_zipImage::Entry> entries;
  entries.push_back({"version.txt", kVersion, sizeof kVersion, false});
  entries.push_back({"show_tables.txt", tables.data(), tables.size(), false});

  // Media bytes live until the archive is written.
  std::vector<std::string> media;
  // The entries point into these strings, so the vector must never reallocate: a moved short
  // string would leave its entry with a dangling pointer. Both loops therefore stop adding at
  // capacity and put further assets on the missing list. Songs and models share the room: at a
  // capacity of 1024, 1000 songs leave space for 24 models.
  media.reserve(1024);
  std::vector<std::u16string> missing;
  U_val songs = U_val::newArray();
  U_val songList = show->songAssetsList();
  // Kept apart from the main entries because the song list goes ahead of its media, and its text
  // is known only after the loop has dropped the songs that could not be read.
  std::vector<K_zipImage::Entry> songEntries;
  for (uint32_t i = 0; songList.isArray() && i < songList.getArrayZ()->length(); ++i) {
    U_val song = songList.getArrayZ()->valAtIndex(i);
    U_array* fields = song.isArray() ? song.getArrayZ() : nullptr;
    // A row too short to hold the wave name in field 3 is skipped without being named as missing.
    if (!fields || fields->length() < 4) continue;
    U_val audioName = fields->valAtIndex(1);
    U_val waveName = fields->valAtIndex(3);
    const uint8_t* wave = nullptr;
    uint32_t waveLength = 0;
    std::string audio;
    if (media.size() == media.capacity() || !readCacheFile(audioName, &audio) ||
        show->audioFileBytes(audioName.getSymbolZ(), &wave, &waveLength) != Ok) {
      U_LOG(u"newReadBinaryFile() failed reading song file");
      U_LOG(u"newReadBinaryFile() failed reading: ~p", assetCachePathname(audioName));
      missing.push_back(nameText(fields->valAtIndex(0)));
      continue;
    }
    // The string moves into the vector before its address is taken, since the entry below needs
    // the pointer of the stored string and not of the local one.
    media.push_back(std::move(audio));
    // A song joins the list only after both its audio and its wave were obtained, so the written
    // list names no song without its two entries.
    songs.getArrayZ()->push(song);
    songEntries.push_back({U_string::toUtf8String(nameText(audioName).c_str()),
                           reinterpret_cast<const uint8_t*>(media.back().data()), media.back().size(), true});
    songEntries.push_back({U_string::toUtf8String(nameText(waveName).c_str()), wave, size_t(waveLength), false});
  }
  U_val models = U_val::newArray();
  U_val modelList = show->modelAssetsList();
  std::vector<K_zipImage::Entry> modelEntries;
  for (uint32_t i = 0; modelList.isArray() && i < modelList.getArrayZ()->length(); ++i) {
    U_val model = modelList.getArrayZ()->valAtIndex(i);
    U_array* fields = model.isArray() ? model.getArrayZ() : nullptr;
    if (!fields || fields->length() < 2) continue;
    U_val name = fields->valAtIndex(1);
    std::string bytes;
    // Models follow the same pattern as songs, with a single file each and its name in field 1.
    if (media.size() == media.capacity() || !readCacheFile(name, &bytes)) {
      U_LOG(u"newReadBinaryFile() failed reading model");
      U_LOG(u"newReadBinaryFile() failed reading: ~p", assetCachePathname(name));
      missing.push_back(nameText(fields->valAtIndex(0)));
      continue;
    }
    media.push_back(std::move(bytes));
    models.getArrayZ()->push(model);
    modelEntries.push_back({U_string::toUtf8String(nameText(name).c_str()),
                            reinterpret_cast<const uint8_t*>(media.back().data()), media.back().size(), true});
  }
  std::vector<uint8_t> songText = encodedList(songs);
  std::vector<uint8_t> modelText = encodedList(models);
  // The archive order is fixed here: version, tables, song list, song media, model list, model
  // media.
  entries.push_back({"song_assets_list.txt", songText.data(), songText.size(), false});
  entries.insert(entries.end(), songEntries.begin(), songEntries.end());
  entries.push_back({"model_assets_list.txt", modelText.data(), modelText.size(), false});
  entries.insert(entries.end(), modelEntries.begin(), modelEntries.end());

  std::string failedStep;
  if (K_zipImage::writeArchive(host_->platform(), showFile.c_str(), entries, &failedStep) != Ok) {
    U_val step = U_val::newTextFromUtf8(failedStep.c_str());
    U_LOG(u"the show archive could not be written: ~p", step);
    restoreAfterFailedSave(showFile.c_str(), saveBackup.c_str(), (stem + u"_tmp~.vey").c_str());
    saveShowMessage_ = U_val::newFormatted(host_->localizeText(u"||The show could not be saved: {{~p}}"), step);
    return sym(S::error);
  }

  // Reached only after the archive was written. Saving a show from a.vey as b.vey removes the idle
  // backups b_bkp~.txt and a_bkp~.txt. When both paths are the same, the second removal finds
  // nothing.
  if (deleteBackup) {
    for (const std::u16string& path :
         {showFile, filePath.isDefined() ? std::u16string(filePath.stringOrArrayStringBuffer()) : std::u16string()}) {
      if (path.empty()) continue;
      std::u16string backup = idleBackupPathname(path.c_str());
      if (!backup.empty()) Os::removeFile(K_safeSave::systemPathname(host_->platform(), backup.c_str()));
    }
  }
  host_->playUiSound(S::fileOperation.get());
  // The unsaved marks are cleared only on request and only after success, so a failed save still
  // leaves the show marked as changed.
  if (clearUnsaved) {
    show->tables().markSaved();
    show->tables().markTablesUnchanged();
  }
  // Without this option the show keeps its earlier path, and a later save with dontAsk goes there
  // and not to the file just written.
  if (renameAsSaved) show->setFilePath(showFile.c_str());
  // The answer is still ok when assets were left out, so the stored message is the script's only
  // sign of it. Two names are joined as "A, B".
  if (!missing.empty()) {
    std::u16string names;
    for (const std::u16string& name : missing) names += (names.empty() ? u"" : u", ") + name;
    saveShowMessage_ = U_val::newFormatted(
        host_->localizeText(u"||Saved without these songs or models, whose files are missing: {{~p}}"),
        U_val(names.c_str()));
  }
  U_LOG(u"Successful completion of save attempt.");
  return sym(S::ok);
}
