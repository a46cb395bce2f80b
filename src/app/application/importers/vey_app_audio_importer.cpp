// The application's soundtrack importer: the job service of :loadSong
// requests. A job copies the chosen file into the per-user asset cache under
// the name of its content, decodes it once on the application's sound player
// into one peak byte per millisecond, a slice of at most 2000 peaks per step,
// and registers the song asset with the show that was active when the job
// was made. An empty file, one over 2 GiB, one gone since it was chosen or
// one whose first bytes are not audio is refused before anything is copied;
// one the player cannot decode, or that decodes to no length, ends in an
// error rather than a silent song. Each refusal says why, so that the
// message the user reads can name the file and the reason. A job a
// script keeps after the application is gone ends in an error rather than
// reaching it, and the show is held by its id, so a show closed under a job
// is never reached either.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/model/vey_asset_cache.h"
#include "app/show/vey_show.h"
#include "app/sound/vey_song_import.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_job.h"
#include "k/platform/k_platform_api.h"
#include "k/sound/k_sound_player_api.h"
#include "k/text/k_time_text.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr uint32_t kPeaksPerSlice = 2000;
constexpr double kBinsPerSecond = 1000;

U_val message(const char16_t* key, const char16_t* text, double fraction = -1) {
  std::u16string source = u"{";
  if (fraction >= 0) source += u"[progressFraction ~p]";
  source += u"[";
  source += key;
  source += u" #[\"";
  source += text;
  source += u"\"]]}";
  U_val out;
  U::readFormat(&out, source.c_str(), U_val(fraction));
  return out;
}

U_val progress(double fraction, const char16_t* text) { return message(u"progressMessageBig", text, fraction); }
U_val error(const char16_t* text) { return message(u"errorMessageBig", text); }

// The application as the jobs reach it: the importer clears it when the
// application lets the importer go, and the jobs keep the link.
struct AppLink {
  Vey_app* app = nullptr;
};

constexpr const char16_t* kApplicationClosed = u"||The application has closed.";
constexpr const char16_t* kFileNotFound = u"||File not found.";
constexpr const char16_t* kUnreadable = u"||Error loading file.";
constexpr const char16_t* kEmpty = u"||The file is empty.";
constexpr const char16_t* kTooLarge = u"||The file is larger than 2 GB.";
constexpr const char16_t* kNotAudio = u"||The file is not a sound file.";
constexpr const char16_t* kUndecodable = u"||The sound in the file cannot be decoded.";

// The size of the file, also past what the platform's 32-bit answer holds
// (a file too large to import must be told from a missing one); -1 when
// there is no such file.
int64_t sizeOfFile(K_platformApi* platform, const char16_t* pathname) {
  if (!platform || !pathname || !platform->fileExists(pathname)) return -1;
  int32_t size = 0;
  if (platform->fileSize(&size, pathname) == Ok) return size;
  Os::FileInfo info;
  if (Os::stat(U_string::toUtf8String(pathname), &info) != 0 || info.isFolder) return -1;
  return info.size;
}

class ImportAudioJob : public K_jobBase {
 public:
  ImportAudioJob(std::shared_ptr<AppLink> link, const char16_t* pathname)
      : link_(std::move(link)), showId_(link_->app->activeShow()->instanceNumber()), source_(U_val::newText(pathname)) {
    setProgress(progress(0.0, u"||Not started."));
    const int64_t size = sizeOfFile(link_->app->platform(), pathname);
    if (size >= 0) fileSize_ = size;
    else setError(error(kFileNotFound));
  }
  ~ImportAudioJob() override { closeStream(); }

  int start(const U_val&) override {
    if (started_ || isFinished()) return 1;
    if (!link_->app) {
      fail(kApplicationClosed);
      return 1;
    }
    started_ = true;
    if (activeShow()) setProgress(progress(0.0, u"||Loading file."));
    else setError(error(u"||Active show changed."));
    return Ok;
  }

  bool awaitsStart() const override { return !started_ && !isFinished(); }

  int preflight(U_map** out) override {
    if (!out) return Ok;
    if (!link_->app) return fail(kApplicationClosed);
    U_val map;
    U::readFormat(&map, u"{[fileSize ~p]}", U_val(int32_t(fileSize_)));
    U_map* m = map.getMapZ();
    ++m->refCount_;
    *out = m;
    return Ok;
  }

  int step() override {
    if (isFinished()) return 1;
    if (!link_->app) return fail(kApplicationClosed);
    if (!started_) return 1;
    Vey_show* show = activeShow();
    if (!show) return fail(u"||Active show changed.");
    if (assetName_.isUndefined()) return copyStep(show);
    if (peaksDone_ < peaks_.size()) {
      uint32_t n = std::min<uint32_t>(kPeaksPerSlice, uint32_t(peaks_.size()) - peaksDone_);
      // A stream that is not 16-bit keeps its zero bytes.
      if (K_soundPlayerApi* player = link_->app->soundOutput())
        player->streamWaveform(stream_, peaksDone_, kBinsPerSecond, peaks_.data() + peaksDone_, n);
      peaksDone_ += n;
    }
    if (peaksDone_ >= peaks_.size()) {
      closeStream();
      if (show->addSongAsset(assetName_.getWcsPermissive(), int32_t(lengthMs_), peaks_.data(),
                             uint32_t(peaks_.size())) != Ok)
        return fail(u"||Error reading audio data.");
      succeed();
      return Ok;
    }
    setProgress(progress(0.25 + 0.75 * double(peaksDone_) / double(peaks_.size()), u"||Reading sound data."));
    return Ok;
  }

 private:
  // The show the job was made for while it is still the active one, else
  // null (closed, or another show made active).
  Vey_show* activeShow() const {
    Vey_app* app = link_->app;
    Vey_show* show = app ? app->activeShow() : nullptr;
    return show && show->instanceNumber() == showId_ ? show : nullptr;
  }

  int fail(const char16_t* text) {
    closeStream();
    setError(error(text));
    return 1;
  }

  void succeed() {
    setSuccess(U_val::newMap(U::internSymbol(u"archivalAudioFilename"), U_val::newText(assetName_.getWcsPermissive())));
  }

  int copyStep(Vey_show* show) {
    K_platformApi* platform = link_->app->platform();
    K_soundPlayerApi* player = link_->app->soundOutput();
    if (!platform) return fail(kUnreadable);
    if (fileSize_ <= 0) return fail(kEmpty);
    if (fileSize_ > Vey_songImport::kMaxAudioFileBytes) return fail(kTooLarge);
    // The file may have gone between the dialog and this step.
    const char16_t* source = source_.getWcsPermissive();
    if (!platform->fileExists(source)) return fail(kFileNotFound);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (platform->newReadBinaryFile(&bytes, &length, source) != Ok) return fail(kUnreadable);
    std::unique_ptr<uint8_t[]> owned(bytes);
    if (length == 0) return fail(kEmpty);
    if (!Vey_songImport::looksLikeAudio(bytes, length)) return fail(kNotAudio);
    U_symbol* name = Vey_assetCache::filename(u"audio", bytes, length);
    U_val cachePath = Vey_assetCache::pathname(name->name_);
    const char16_t* path = cachePath.getWcsPermissive();
    if (!platform->fileExists(path)) {
      if (writeCacheFile(platform, path, bytes, length) != Ok) return fail(u"||Error loading file.");
      wroteCacheFile_ = true;
    }
    owned.reset();
    assetName_ = U_val(name);
    if (show->audioResourceByName(name->name_)) {
      succeed();
      return Ok;
    }
    setProgress(progress(0.25, u"||Reading sound data."));
    stream_ = player ? player->openStream(path) : 0;
    uint32_t ms = 0;
    if (stream_ == 0 || player->streamLengthMs(stream_, &ms) != Ok || ms == 0) {
      // Nothing of a file that does not decode stays behind.
      if (wroteCacheFile_) platform->deleteFile(path);
      return fail(kUndecodable);
    }
    lengthMs_ = ms;
    peaks_.assign(size_t(std::floor(double(ms) + 0.5)), 0);
    peaksDone_ = 0;
    return Ok;
  }

  // Beside the final name first, then renamed: a failed write leaves no
  // file under the name a later import would take for a finished copy.
  static int writeCacheFile(K_platformApi* platform, const char16_t* path, const uint8_t* bytes, uint32_t length) {
    const std::string target = U_string::toUtf8String(path);
    const std::string folder = target.substr(0, target.rfind('/'));
    const std::string temporary = K_safeSave::temporaryPathname(platform, path);
    const bool written = Os::makeFolders(folder, 0700) == 0 && K_safeSave::prepareTemporary(temporary, target) == Ok &&
                         K_safeSave::writeNewFile(temporary, bytes, length, 0600) == Ok &&
                         K_safeSave::commit(temporary, target) == Ok;
    if (written) return Ok;
    U_LOG(u"ImportAudioJob: cannot write the asset cache file ~p", U_val(path));
    Os::removeFile(temporary);
    return 1;
  }

  // A stream of an application that is gone went with its player.
  void closeStream() {
    if (stream_ != 0 && link_->app)
      if (K_soundPlayerApi* player = link_->app->soundOutput()) player->closeStream(stream_);
    stream_ = 0;
  }

  std::shared_ptr<AppLink> link_;
  int32_t showId_;
  int64_t fileSize_ = 0;
  U_val source_;
  U_val assetName_;
  int32_t stream_ = 0;
  uint32_t lengthMs_ = 0;
  std::vector<uint8_t> peaks_;
  uint32_t peaksDone_ = 0;
  bool started_ = false;
  bool wroteCacheFile_ = false;
};

// The importer the application owns; its end is the application's, and
// from then on the jobs it made find no application.
class AudioImporter : public K_jobServiceApi {
 public:
  explicit AudioImporter(Vey_app* app) : link_(std::make_shared<AppLink>(AppLink{app})) {}
  ~AudioImporter() override { link_->app = nullptr; }
  AudioImporter(const AudioImporter&) = delete;
  AudioImporter& operator=(const AudioImporter&) = delete;

  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* args) override {
    if (kind != S::kw_loadSong.get() || !link_->app->activeShow() || !args || args->length() < 1) return nullptr;
    const char16_t* path = K_string::scriptText(args->elementAsValue(0));
    if (!path) return nullptr;
    return std::make_shared<ImportAudioJob>(link_, path);
  }

 private:
  std::shared_ptr<AppLink> link_;
};

}  // namespace

void installAppAudioImporter(Vey_appFactories& factories) {
  factories.audioImporter = [](Vey_app* app) -> std::unique_ptr<K_jobServiceApi> {
    return std::make_unique<AudioImporter>(app);
  };
}
