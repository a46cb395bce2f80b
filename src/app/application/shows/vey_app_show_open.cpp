// Opening a show from its .vey archive: the questions answered about a
// pathname before opening, the archive read once with every entry held to a
// limit counted as it inflates, the tables loaded into a new show, and the
// songs and models copied into the asset cache only under names of their own
// form whose bytes match them. A refused file opens nothing and touches
// nothing; a doubtful asset is skipped and the show opens without it.
#include <cerrno>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "app/addressing/vey_table_cells.h"
#include "app/application/settings/vey_app_per_show_settings.h"
#include "app/application/shows/vey_app_shows.h"
#include "app/application/shows/vey_show_merge.h"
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
#include "os/os_io.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr size_t kMaxVersionBytes = 64;
constexpr size_t kMaxTablesBytes = size_t(256) << 20;
constexpr size_t kMaxListBytes = size_t(16) << 20;
constexpr size_t kMaxAssetBytes = size_t(1) << 30;
// The most cells a tables text may split into: some forty columns of two
// hundred thousand rows, far past any show. Each cell costs tens of bytes
// once split, so a small text of tabs would otherwise take gigabytes
// before the read budget stopped it.
constexpr size_t kMaxTableCells = size_t(8) << 20;

const char16_t* const kNotShowFile = u"||This file is not a show file.";
const char16_t* const kDamaged = u"||This show file is damaged or incomplete.";
const char16_t* const kTooLarge = u"||This show file is too large to open.";
const char16_t* const kMissing = u"||This show file does not exist.";
const char16_t* const kUnreadable = u"||This show file cannot be read.";

const char16_t* const kOpenFilter =
    u"VEY/HBS/FIR/SCX/GS2/SHW/PTX\\*.VEY;*.HBS;*.FIR;*.SCX;*.GS2;*.SHW;*.PTX\\VEY (Corvel 3D)\\*.VEY\\HBS (Corvel "
    u"Business)\\*.HBS\\FIR (FireOne)\\*.FIR\\SCX (ShowDirector)\\*.SCX\\GS2 (Galaxis)\\*.GS2\\SHW (Explo)\\*.SHW\\PTX "
    u"(Pyrotronix)\\*.PTX\\\\";

U_val sym(const U_symbolConstant& s) { return U_val(s.get()); }

bool hasOption(U_array* args, U_symbol* option) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option) return true;
  return false;
}

std::u16string takeText(char16_t* text) {
  std::u16string out = text ? text : u"";
  delete[] text;
  return out;
}

// Whether the tables text would split into more than kMaxTableCells cells:
// its tabs and line feeds are counted in the bytes, before any is split.
bool hasTooManyCells(const uint8_t* bytes, size_t length) {
  size_t cells = 1;
  for (size_t i = 0; i < length; ++i)
    if (bytes[i] == '\t' || bytes[i] == '\n') ++cells;
  return cells > kMaxTableCells;
}

// The rows of a table text in any of the detected encodings; null when the
// text is past the read budget.
U_array* newRowsFromBytes(const std::vector<uint8_t>& bytes) {
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes.data(), bytes.size(), U_string::EncodingUtf8, nullptr,
                                                           nullptr, nullptr);
  if (!text) return nullptr;
  U_array* rows = K_file::newCsvFromText(text, K_file::CsvTab, false);
  delete[] text;
  return rows;
}

// True for "asset-" kind "-" 40 lower-case hexadecimal digits ".bin".
bool isAssetName(const std::u16string& name, const std::u16string& kind) {
  const std::u16string head = u"asset-" + kind + u"-";
  if (name.size() != head.size() + 40 + 4 || name.compare(0, head.size(), head) != 0) return false;
  for (size_t i = head.size(); i < head.size() + 40; ++i) {
    char16_t c = name[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return name.compare(head.size() + 40, 4, u".bin") == 0;
}

// Reads an asset entry whose name is of its kind's form and whose bytes
// hash to that name.
bool readCheckedAsset(const K_zipImage::Reader& archive, const U_val& name, const char16_t* kind,
                      std::vector<uint8_t>* out) {
  if (!name.isSymbol()) return false;
  std::u16string text = name.getSymbolZ()->name_;
  if (!isAssetName(text, kind)) return false;
  if (archive.read(U_string::toUtf8String(text.c_str()), kMaxAssetBytes, out) != K_zipImage::Reader::Read) return false;
  if (out->size() > UINT32_MAX) return false;
  return Vey_assetCache::filename(kind, out->data(), uint32_t(out->size())) == name.getSymbolZ();
}

// The bytes under the cache name, unless a file is there already; through a
// temporary name, so the name only ever holds complete bytes.
bool storeInCache(const U_val& name, const std::vector<uint8_t>& bytes) {
  U_val path = Vey_appShows::assetCachePathname(name);
  if (!path.isDefined()) return false;
  std::string target = U_string::toUtf8String(path.getWcsPermissive());
  if (K_safeSave::exists(target)) return true;
  std::string folder = target.substr(0, target.rfind('/'));
  Os::makeFolders(folder, 0755);
  std::string temporary = target + ".part~XXXXXX";
  int fd = -1;
  if (Os::makeTemporaryFile(&temporary, 0, &fd) != 0) return false;
  bool ok = Os::setMode(fd, 0644) == 0 && Os::writeAll(fd, bytes.data(), bytes.size()) == 0 && Os::syncFile(fd) == 0;
  ok = Os::closeFd(fd) == 0 && ok;
  // Another show may have put the same bytes there meanwhile: either file is right.
  ok = ok && (Os::renameNoReplace(temporary, target) == 0 || K_safeSave::exists(target));
  Os::removeFile(temporary);
  return ok;
}

// The list entry as an array, or undefined when missing, too large or not
// readable as one value (the reader's depth limit refuses deep nesting).
U_val readList(const K_zipImage::Reader& archive, const char* name) {
  std::vector<uint8_t> bytes;
  if (archive.read(name, kMaxListBytes, &bytes) != K_zipImage::Reader::Read) return U_val();
  U_val list;
  if (U_string::readUtf8Text(bytes.data(), bytes.size(), &list) != Ok || !list.isArray()) return U_val();
  return list;
}

bool isReservedEntry(const U_val& name) {
  if (!name.isSymbol()) return true;
  std::u16string text = name.getSymbolZ()->name_;
  return text == u"version.txt" || text == u"show_tables.txt" || text == u"song_assets_list.txt" ||
         text == u"model_assets_list.txt";
}

bool cellIs(U_array* row, uint32_t at, const char16_t* text) {
  const char16_t* cell = row->wcsAtIndexZ(at);
  return cell && std::u16string(cell) == text;
}

// A number as an integer when it has no fraction, else as "~p" prints it.
U_val numberCell(double value) {
  if (value == double(int32_t(value))) return U_val::newFormatted(u"~p", U_val(int32_t(value)));
  return U_val::newFormatted(u"~p", U_val(value));
}

// An old script table holds one angle column: it becomes pan, with tilt and a
// spin of 0 appended, in the header and in every script row.
void convertAngleColumn(U_array* rows) {
  int64_t angleAt = -1;
  for (uint32_t i = 0; i < rows->length() && angleAt < 0; ++i) {
    U_array* row = rows->arrayAtIndexZ(i);
    if (!row || row->length() == 0 || !cellIs(row, 0, u"##scriptHeader")) continue;
    for (uint32_t j = 1; j < row->length(); ++j)
      if (cellIs(row, j, u"angle")) {
        angleAt = j;
        break;
      }
    if (angleAt < 0) return;
    row->setAtIndex(uint32_t(angleAt), U_val(u"pan"));
    row->push(U_val(u"tilt"));
    row->push(U_val(u"spin"));
  }
  if (angleAt < 0) return;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_array* row = rows->arrayAtIndexZ(i);
    if (!row || row->length() <= uint32_t(angleAt) || !cellIs(row, 0, u"##scriptRow")) continue;
    U_val args = U_val::newArray();
    args.getArrayZ()->push(row->valAtIndex(uint32_t(angleAt)));
    args.getArrayZ()->push(U_val(S::kw_defaultIfInvalid.get()));
    U_val triple = Vey_functions::readStandardAngleUp0Left90(args.getArrayZ());
    double pan = 0, tilt = 0;
    if (triple.isArray() && triple.getArrayZ()->length() >= 2) {
      pan = triple.getArrayZ()->valAtIndex(0).doublePermissiveZ();
      tilt = triple.getArrayZ()->valAtIndex(1).doublePermissiveZ();
    }
    row->setAtIndex(uint32_t(angleAt), numberCell(pan));
    row->push(numberCell(tilt));
    row->push(U_val(u"0"));
  }
}

}  // namespace

U_val Vey_appShows::openShowForScript(U_array* rest) {
  if (hasOption(rest, S::kw_lastMessage.get())) return lastMessageAnswer(openShowMessage_);
  openShowMessage_ = U_val();
  const char16_t* title = host_->localizeText(u"||Open show");
  std::u16string pathname;
  U_val first = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  const bool hasPathname = first.isWcs() || (first.isArray() && first.getArrayZ()->isString());
  if (hasPathname)
    pathname = takeText(K_pathname::newAppRelativePathname(*host_->platform(), first.stringOrArrayStringBuffer()));

  if (hasOption(rest, S::kw_getFileType.get())) {
    U_symbol* type = nullptr;
    if (!hasPathname || K_fileNames::extensionSymbol(pathname.c_str(), &type) != Ok || !type) return sym(S::error);
    return U_val(type);
  }
  // The idle backup beside the show's file, when there is one; empty if not.
  auto existingIdleBackup = [&]() -> std::u16string {
    if (!hasPathname || !K_fileNames::hasExtension(pathname.c_str(), u"vey")) return {};
    std::u16string backup = idleBackupPathname(pathname.c_str());
    if (backup.empty() || !K_safeSave::exists(K_safeSave::systemPathname(host_->platform(), backup.c_str()))) return {};
    return backup;
  };
  if (hasOption(rest, S::kw_backupExists.get())) return U_val(!existingIdleBackup().empty());
  // The question asked before opening a show whose idle backup is beside its
  // file (the program ended without saving or dropping the changes): it
  // names the backup and says where it is. Undefined without a backup.
  if (hasOption(rest, U::internSymbol(u":backupQuestion"))) {
    const std::u16string backup = existingIdleBackup();
    if (backup.empty()) return U_val();
    const size_t slash = backup.find_last_of(u"/\\");
    const std::u16string name = slash == std::u16string::npos ? backup : backup.substr(slash + 1);
    const std::u16string question =
        std::u16string(host_->localizeText(u"||Changes to this show that were never saved are kept in its backup, "
                                           u"beside the show file:")) +
        u" " + name + u"\n" + host_->localizeText(u"||Open the show with those changes?");
    return U_val::newText(question.c_str(), int(question.size()));
  }
  if (!hasPathname) {
    char16_t* answer = nullptr;
    int chosenFilter = 0;
    if (K_fileDialogs::newFilenameToOpen(*host_->platform(), &answer, kOpenFilter, nullptr, title, nullptr, 0,
                                         &chosenFilter, host_->appWindow()) != Ok ||
        !answer) {
      delete[] answer;
      U_LOG(u"Cancel get filename.");
      return sym(S::error);
    }
    pathname = takeText(answer);
    if (hasOption(rest, S::kw_justGetPathname.get())) return U_val::newText(pathname.c_str());
  }

  auto refuse = [this](const char16_t* message) {
    openShowMessage_ = U_val(host_->localizeText(message));
    U_LOG(u"openShowApi() refused: ~p", openShowMessage_);
    return sym(S::error);
  };
  if (!K_fileNames::hasExtension(pathname.c_str(), u"vey")) return refuse(kNotShowFile);
  const std::string path = K_safeSave::systemPathname(host_->platform(), pathname.c_str());
  Os::FileInfo info;
  // A file that is not there, or that may not be read, is no damaged file.
  if (const int failed = Os::stat(path, &info))
    return refuse(failed == ENOENT || failed == ENOTDIR ? kMissing : kUnreadable);
  if (!info.isRegular) return refuse(kNotShowFile);
  K_zipImage::Reader archive(path);
  if (!archive.isOpen()) {
    // A zip's local header or its end record is what a cut-off archive still
    // has; anything else was never a show file.
    std::string head;
    int fd = -1;
    if (Os::openRead(path, &fd) == 0) {
      char lead[2] = {0, 0};
      size_t got = 0;
      Os::readSome(fd, lead, sizeof lead, &got);
      head.assign(lead, got);
      Os::closeFd(fd);
    }
    return refuse(info.size == 0 || head.rfind("PK", 0) == 0 ? kDamaged : kNotShowFile);
  }

  std::vector<uint8_t> bytes;
  K_zipImage::Reader::Status status = archive.read("version.txt", kMaxVersionBytes, &bytes);
  if (status == K_zipImage::Reader::Damaged) return refuse(kDamaged);
  if (status != K_zipImage::Reader::Read || bytes.empty() || bytes.back() != 0) return refuse(kNotShowFile);
  int32_t version = 0;
  {
    std::string digits(bytes.begin(), bytes.end() - 1);
    version = std::atoi(digits.c_str());
  }
  status = archive.read("show_tables.txt", kMaxTablesBytes, &bytes);
  if (status == K_zipImage::Reader::TooLarge) return refuse(kTooLarge);
  if (status != K_zipImage::Reader::Read) return refuse(kDamaged);
  if (hasTooManyCells(bytes.data(), bytes.size())) return refuse(kTooLarge);
  U_val rows(false, newRowsFromBytes(bytes));
  bytes.clear();
  bytes.shrink_to_fit();
  if (!rows.isArray()) return refuse(kTooLarge);
  U_val songs = readList(archive, "song_assets_list.txt");
  U_val models = readList(archive, "model_assets_list.txt");

  bool fromBackup = false;
  if (hasOption(rest, S::kw_useBackup.get()) && hasPathname) {
    std::u16string backup = idleBackupPathname(pathname.c_str());
    // Read and split as the archive's table text is, within the same limit.
    std::string backupBytes;
    if (!backup.empty() &&
        Os::readWholeFile(K_safeSave::systemPathname(host_->platform(), backup.c_str()), &backupBytes,
                          kMaxTablesBytes) == 0 &&
        !hasTooManyCells(reinterpret_cast<const uint8_t*>(backupBytes.data()), backupBytes.size())) {
      U_val backupRows(false, newRowsFromBytes(std::vector<uint8_t>(backupBytes.begin(), backupBytes.end())));
      if (backupRows.isArray()) {
        rows = backupRows;
        fromBackup = true;
      }
    }
  }

  Vey_show* show = nullptr;
  if (loadShowFile(pathname.c_str(), rows.getArrayZ(), &show, true, version, false) != Ok || !show)
    return refuse(kDamaged);

  // Songs, then models: each asset once, under a name of its own form.
  std::set<U_symbol*> seen;
  for (uint32_t i = 0; songs.isArray() && i < songs.getArrayZ()->length(); ++i) {
    U_val element = songs.getArrayZ()->valAtIndex(i);
    U_array* fields = element.isArray() ? element.getArrayZ() : nullptr;
    if (!fields || fields->length() != 4 || !fields->valAtIndex(0).isSymbol() || !fields->valAtIndex(2).isInt())
      continue;
    U_val audioName = fields->valAtIndex(1);
    U_val waveName = fields->valAtIndex(3);
    if (isReservedEntry(audioName) || isReservedEntry(waveName)) continue;
    if (!seen.insert(audioName.getSymbolZ()).second || !seen.insert(waveName.getSymbolZ()).second) continue;
    std::vector<uint8_t> audio, wave;
    if (!readCheckedAsset(archive, audioName, u"audio", &audio) ||
        !readCheckedAsset(archive, waveName, u"waveform", &wave) || wave.size() > UINT32_MAX ||
        !storeInCache(audioName, audio)) {
      U_LOG(u"openShowApi() skipped the song ~p", fields->valAtIndex(0));
      continue;
    }
    if (show->addSongAsset(audioName.getSymbolZ()->name_, fields->valAtIndex(2).getIntZ(), wave.data(),
                           uint32_t(wave.size())) == Ok)
      show->setSongArchivalName(fields->valAtIndex(0).getSymbolZ(), audioName.getSymbolZ());
  }
  for (uint32_t i = 0; models.isArray() && i < models.getArrayZ()->length(); ++i) {
    U_val element = models.getArrayZ()->valAtIndex(i);
    U_array* fields = element.isArray() ? element.getArrayZ() : nullptr;
    if (!fields || fields->length() != 2 || !fields->valAtIndex(0).isSymbol()) continue;
    U_val name = fields->valAtIndex(1);
    if (isReservedEntry(name) || !seen.insert(name.getSymbolZ()).second) continue;
    std::vector<uint8_t> model;
    if (!readCheckedAsset(archive, name, u"modelv3", &model) || !storeInCache(name, model)) {
      U_LOG(u"openShowApi() skipped the model ~p", fields->valAtIndex(0));
      continue;
    }
    if (show->loadModel(name) == Ok) show->setModelArchivalName(fields->valAtIndex(0).getSymbolZ(), name.getSymbolZ());
  }
  const bool unchangedBeforeView = !show->tables().hasUnsavedChanges();
  Vey_showViewState::restore(show);
  if (unchangedBeforeView && show->tables().hasUnsavedChanges()) show->tables().markSaved();
  if (fromBackup && !show->tables().hasUnsavedChanges()) {
    show->tables().markModified();
    host_->refreshShowViews();
    host_->invalidateMenus();
  }
  return sym(S::ok);
}

int Vey_appShows::loadShowFile(const char16_t* pathname, U_array* rows, Vey_show** outShow, bool fromShowText,
                               int32_t version, bool merge) {
  (void)version;  // every version loads the same way
  if (outShow) *outShow = nullptr;
  if (!rows) return 1;
  Vey_show* show = merge ? activeShow_ : nullptr;
  const bool merging = show != nullptr;
  if (!show) {
    U_val args = U_val::newArray();
    args.getArrayZ()->push(U_val::newText(pathname ? pathname : u""));
    args.getArrayZ()->push(sym(S::kw_doNotSetInitialPerShowSettings));
    if (!fromShowText) {
      args.getArrayZ()->push(sym(S::kw_addInitialBlueprints));
      args.getArrayZ()->push(sym(S::kw_applyDefaultBlueprints));
    }
    int32_t id = initializeNewShow(args.getArrayZ());
    if (id == 0 || setActiveShowById(id) != Ok) return 1;
    show = activeShow_;
  }
  convertAngleColumn(rows);
  // Merged rows keep the show's own parts and positions.
  U_val merged(false, merging ? newRowsMergedIntoShow(rows, show) : nullptr);
  std::vector<std::u16string> unreadableTimes;
  if (show->tables().loadShowTablesCsv(merged.isArray() ? merged.getArrayZ() : rows, &unreadableTimes) != Ok) return 1;
  if (!unreadableTimes.empty()) {
    std::u16string warning = host_->localizeText(
        u"||The times of these events could not be read. They are kept without a time, and no firing script is "
        u"written until each has one:");
    // A hand-made text may leave thousands of times blank: the box names
    // the first rows and counts the rest (the log names every one).
    constexpr size_t kNamed = 20;
    for (size_t i = 0; i < unreadableTimes.size() && i < kNamed; ++i) warning += u"\n" + unreadableTimes[i];
    if (unreadableTimes.size() > kNamed) {
      warning += u"\n";
      warning += host_->localizeText(u"||Events not listed:");
      warning += u" ";
      for (char c : std::to_string(unreadableTimes.size() - kNamed)) warning += char16_t(c);
    }
    openShowMessage_ = U_val::newText(warning.c_str());
  }
  // The duration covers the imported cues: a new show's from its script, a
  // merged-into show's raised to them.
  int32_t lastMs = 0;
  const bool hasLast = (!fromShowText || merging) && lastScriptActionTimeMs(&lastMs, rows, show) == Ok;
  const int64_t coveringMs = hasLast ? int64_t(lastMs) + 60000 : -1;
  perShowSettings_->initialPerShowSettings(
      show, true, !fromShowText && hasLast && coveringMs <= INT32_MAX ? int32_t(coveringMs) : -1);
  if (merging && hasLast && coveringMs > int64_t(show->settings().durationMs()) && coveringMs <= INT32_MAX)
    show->settings().setPerShowSetting(S::durationMs.get(), U_val(int32_t(coveringMs)));
  // The tables' format and read functions follow the loaded settings.
  show->refreshScriptContexts(false, true);
  show->settings().applyDurationToTimeline();
  show->tables().markSaved();
  show->tables().markTablesUnchanged();
  show->tables().clearTableChangeLists();
  if (outShow) *outShow = show;
  return Ok;
}
