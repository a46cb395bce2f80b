// Vey_iconCache: the bookkeeping of effect icons, the small pictures the
// tables of effects show. An icon's file name comes from its description
// and numbers (Vey_appCore::iconCacheFilename), one record per distinct
// inputs, kept for the life of the program. The first time a table shows an
// icon whose file is missing a request is queued and the host's icon timer
// armed; each tick renders at most four queued icons into the cache (a PNG
// under temp/icon_cache of the per-user folder) and tells the tables showing
// one to redraw it. Each icon is looked at once per run: one that cannot be
// rendered stays missing until the next run. UI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "u/value/u_val.h"

class K_platformApi;

// The inputs of one icon and its file name (relative to the per-user
// folder, interned). -1 stands for a number not given.
struct IconFilenameRec {
  U_symbol* description = nullptr;
  double size = 0;
  double duration = -1;
  double height = -1;
  double delay = -1;
  int32_t numDevices = -1;
  U_symbol* filename = nullptr;
};

// What the cache asks of the application that holds it.
class Vey_iconCacheHost {
 public:
  virtual ~Vey_iconCacheHost() = default;
  // Null when there is none: nothing is looked up or written then.
  virtual K_platformApi* iconPlatform() = 0;
  // A master GL context exists and the renderer's textures are ready.
  virtual bool rendererReadyForIcons() = 0;
  virtual bool hasMasterGlContext() = 0;
  // Renders the icon as a PNG of the size at the absolute pathname: Ok, or
  // 1 when nothing was written.
  virtual int renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon) = 0;
  // The tables and choosers redraw the rows showing the icon (mode 0), or
  // drop every icon they hold (mode 1, no filename).
  virtual void notifyIconChanged(int mode, U_symbol* filename) = 0;
  // A request waits: the icon timer runs.
  virtual void armIconTimer() = 0;
  // Above 0 while a table rebuilds its text index: the icons it formats
  // then are not being shown.
  virtual int textIndexUpdateDepth() = 0;
};

class Vey_iconCache {
 public:
  // Icons rendered per tick at most, and the side of every icon.
  static constexpr int kIconsPerTick = 4;
  static constexpr int kIconSide = 256;
  // Read-backs of a written icon before it counts as missing, and the wait
  // between two.
  static constexpr int kReadBackTries = 5;
  static constexpr int kReadBackWaitMs = 10;

  explicit Vey_iconCache(Vey_iconCacheHost* host) : host_(host) {}
  Vey_iconCache(const Vey_iconCache&) = delete;
  Vey_iconCache& operator=(const Vey_iconCache&) = delete;

  // The icon's file name: the record of equal inputs (doubles compared
  // with =), or a new one.
  U_symbol* iconFilename(U_symbol* description, double size, double duration, double height, double delay,
                         int32_t numDevices);
  // A table shows the icon: its file is tested once per run, and a missing
  // one queued for rendering. Ok.
  int notifyDisplayingIcon(const IconFilenameRec& icon);
  // One tick: at most four queued icons rendered while the renderer is
  // ready; more when requests were left over. Ok.
  int processIconRequests(bool* outMore);
  // Renders the icon to the absolute pathname and announces it: Ok, or 1
  // when there is no GL context or the written file cannot be read back.
  int copyIconFileChecked(const char16_t* pathname, const IconFilenameRec& icon);
  // Moves the icon cache folder aside to the first free of
  // "temp/icon_cache_bkp~000" ... "_bkp~998", makes a new empty one, resets
  // the platform's images and the bookkeeping and asks every table to drop
  // its icons. 1 (nothing changed) when no move succeeded.
  int regenerate();

  // The icon's absolute pathname in the per-user folder; undefined for an
  // empty name.
  static U_val iconPathname(U_symbol* filename);
  // The cache folder (once per run) and the icon's own sub-folder (once
  // per name) exist.
  bool iconCacheFolderReady(U_symbol* filename);

  // Frees every record held, the lists of records by description first,
  // then the queued requests, and empties them (at the application's
  // teardown). The names already looked at stay known.
  void releaseRecordCaches();

  size_t recordCount() const;
  size_t queueLength() const { return queue_.size(); }
  bool wasNotified(U_symbol* filename) const { return notified_.count(filename) != 0; }

 private:
  using RecordLists = std::unordered_map<U_symbol*, std::vector<IconFilenameRec>>;
  // The records of every list of the map freed and the lists emptied; the
  // records of one array the same.
  static void releaseRecordLists(RecordLists& lists);
  static void releaseRecordArray(std::deque<IconFilenameRec>& records);

  Vey_iconCacheHost* host_;
  RecordLists records_;
  std::deque<IconFilenameRec> queue_;
  std::unordered_set<U_symbol*> notified_;
  std::unordered_set<std::u16string> readyFolders_;
  bool cacheFolderReady_ = false;
};
