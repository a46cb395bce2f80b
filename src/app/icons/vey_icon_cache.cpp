// The effect icons' records, requests and cache folder (see vey_icon_cache.h).
#include "app/icons/vey_icon_cache.h"

#include "app/core/vey_app_core.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/value/u_intern.h"

namespace {

// Names effect icons and gets their missing files drawn a few per tick. A name whose file is
// missing goes from notifyDisplayingIcon into queue_; processIconRequests takes it from the front,
// has its folder made and passes it to copyIconFileChecked, which ends by telling the host to
// redraw. notified_, readyFolders_ and cacheFolderReady_ remember what was already found or made
// on disk, so regenerate must clear them once it has moved the folder away.
constexpr const char16_t* kCacheFolder = u"temp/icon_cache";
constexpr int kNumberedBackups = 999;

bool sameInputs(const IconFilenameRec& r, double size, double duration, double height, double delay,
                int32_t numDevices) {
  // The comparison is exact: a size computed as 0.1 + 0.2 does not match 0.3 and gets a record of
  // its own, while -1 (not given) matches another -1.
  return r.size == size && r.duration == duration && r.height == height && r.delay == delay &&
         r.numDevices == numDevices;
}

// The folder part of a relative file name ("" when it has none).
std::u16string folderOf(const char16_t* name) {
  // "a/b/c.png" gives "a/b" and "c.png" gives "", which the caller takes as no sub-folder to make.
  std::u16string text(name ? name : u"");
  size_t slash = text.rfind(u'/');
  return slash == std::u16string::npos ? std::u16string() : text.substr(0, slash);
}

}  // namespace

U_symbol* Vey_iconCache::iconFilename(U_symbol* description, double size, double duration, double height, double delay,
                                      int32_t numDevices) {
  // A description seen for the first time gets an empty list here, so the scan finds nothing and a
  // record is added.
  std::vector<IconFilenameRec>& same = records_[description];
  for (const IconFilenameRec& r : same)
    if (sameInputs(r, size, duration, height, delay, numDevices)) return r.filename;
  IconFilenameRec r;
  r.description = description;
  r.size = size;
  r.duration = duration;
  r.height = height;
  r.delay = delay;
  r.numDevices = numDevices;
  r.filename = Vey_appCore::iconCacheFilename(description, size, duration, height, delay, numDevices);
  same.push_back(r);
  return r.filename;
}

size_t Vey_iconCache::recordCount() const {
  size_t n = 0;
  for (const auto& entry : records_) n += entry.second.size();
  return n;
}

void Vey_iconCache::releaseRecordLists(RecordLists& lists) {
  for (auto& entry : lists) std::vector<IconFilenameRec>().swap(entry.second);
  lists.clear();
}

// Swapping with an empty temporary gives the deque's memory back, which clear() alone need not do.
void Vey_iconCache::releaseRecordArray(std::deque<IconFilenameRec>& records) {
  std::deque<IconFilenameRec>().swap(records);
}

// Requests dropped with the queue do not come back when their icons are shown again, because
// notified_ still holds the names until regenerate().
void Vey_iconCache::releaseRecordCaches() {
  releaseRecordLists(records_);
  releaseRecordArray(queue_);
}

U_val Vey_iconCache::iconPathname(U_symbol* filename) {
  if (!filename || !filename->name_[0]) return U_val();
  return K_folders::inUserFolder(filename->name_);
}

int Vey_iconCache::notifyDisplayingIcon(const IconFilenameRec& icon) {
  // Returning before the name enters notified_ matters during an index rebuild: the icon's first
  // real display must still test its file.
  if (host_->textIndexUpdateDepth() > 0 || !icon.filename || notified_.count(icon.filename)) return Ok;
  U_LOG(u"notifyDisplayingIcon(~p) (first notification for this iconFilename)", U_val(icon.filename));
  K_platformApi* platform = host_->iconPlatform();
  U_val pathname = iconPathname(icon.filename);
  if (platform && pathname.isDefined() && !platform->fileExists(pathname.getWcsPermissive())) {
    queue_.push_back(icon);
    U_LOG(u"Added request.  Queue length: ~p. filename =~p", int(queue_.size()), U_val(icon.filename));
    host_->armIconTimer();
  }
  // Marked whether or not the file was missing, so later displays cost one set lookup instead of a
  // disk access.
  notified_.insert(icon.filename);
  return Ok;
}

bool Vey_iconCache::iconCacheFolderReady(U_symbol* filename) {
  K_platformApi* platform = host_->iconPlatform();
  if (!platform) return false;
  if (!cacheFolderReady_) {
    // Only success is remembered; after a failure the next icon tries to make the folder again.
    cacheFolderReady_ = U::makeFolders(K_folders::inUserFolder(kCacheFolder).toStdString()) == Ok;
    if (!cacheFolderReady_) return false;
  }
  std::u16string folder = folderOf(filename ? filename->name_ : nullptr);
  if (folder.empty() || readyFolders_.count(folder)) return true;
  if (platform->makeDirectory(K_folders::inUserFolder(folder.c_str()).getWcsPermissive()) != Ok) return false;
  readyFolders_.insert(folder);
  return true;
}

int Vey_iconCache::processIconRequests(bool* outMore) {
  // The length is taken once, so requests queued while rendering wait for a later tick. With 10
  // queued, 4 are taken and *outMore is true; with 3, all are taken and it is false.
  const size_t count = queue_.size();
  size_t rendered = 0;
  while (rendered < size_t(kIconsPerTick) && rendered < count && host_->rendererReadyForIcons()) {
    // A copy, since pop_front() destroys the element that front() refers to.
    IconFilenameRec icon = queue_.front();
    queue_.pop_front();
    U_val pathname = iconPathname(icon.filename);
    if (pathname.isDefined() && iconCacheFolderReady(icon.filename))
      copyIconFileChecked(pathname.getWcsPermissive(), icon);
    // Counts requests taken, not icons written: one that fails uses up its share of the tick and
    // is not queued again.
    ++rendered;
  }
  if (outMore) *outMore = count != rendered;
  return Ok;
}

int Vey_iconCache::copyIconFileChecked(const char16_t* pathname, const IconFilenameRec& icon) {
  K_platformApi* platform = host_->iconPlatform();
  if (!platform || !pathname || !host_->hasMasterGlContext()) return 1;
  // The result is not looked at here; the read-back below decides whether the icon counts as
  // written.
  host_->renderIconToFile(pathname, kIconSide, kIconSide, icon);
  // A failed render or write (no GL, a full disk) leaves nothing to read:
  // a few tries, then the icon stays missing for this run.
  bool readable = false;
  // Five tries with a wait between them block the UI thread for about 40 ms of sleep at worst.
  for (int attempt = 0; attempt < kReadBackTries && !readable; ++attempt) {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    readable = platform->newReadBinaryFile(&bytes, &length, pathname) == Ok;
    delete[] bytes;
    if (readable) break;
    U_LOG(u"THEORY WAS CORRECT, COPYFILE() completed successfully but can't immediately read file. ~p.",
          U_val(icon.filename));
    if (attempt + 1 < kReadBackTries) platform->sleep(kReadBackWaitMs);
  }
  if (!readable) {
    U_LOG(u"copyIconFileChecked(): the icon ~p could not be read back; it stays missing", U_val(icon.filename));
    return 1;
  }
  // The old image must be forgotten before the notice, or a table redrawing at once could be given
  // it again.
  platform->forgetRasterImages(U_val(icon.filename));
  host_->notifyIconChanged(0, icon.filename);
  return Ok;
}

int Vey_iconCache::regenerate() {
  K_platformApi* platform = host_->iconPlatform();
  if (!platform) return 1;
  U_val folder = K_folders::inUserFolder(kCacheFolder);
  bool moved = false;
  // Any failed move counts as a number in use, so a folder that cannot be moved at all costs 999
  // attempts before the function gives up with the bookkeeping untouched.
  for (int n = 0; n < kNumberedBackups && !moved; ++n) {
    U_val backup = U_val::newFormatted(u"~p_bkp\\~~000d", folder, n);
    moved = platform->moveFile(folder.getWcsPermissive(), backup.getWcsPermissive()) == Ok;
  }
  if (!moved) {
    U_LOG(u"regeneratePartsIcons(): ~p could not be moved aside", folder);
    return 1;
  }
  // The new cache is empty but there, so that the next regeneration has a
  // folder to move again.
  platform->makeDirectory(folder.getWcsPermissive());
  platform->resetRasterImageProvider();
  // The sub-folders went away with the moved folder, so they must be made anew. This has to
  // precede the notice below: a table showing its icons again would otherwise find them in
  // notified_ and queue nothing.
  readyFolders_.clear();
  notified_.clear();
  cacheFolderReady_ = false;
  host_->notifyIconChanged(1, nullptr);
  return Ok;
}
