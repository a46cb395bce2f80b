// The progressive download job.
#include "app/application/jobs/vey_progressive_downloader.h"

#include "k/platform/k_platform_api.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"

namespace {

// Fills the arguments into the format and reads the result as a script value, so the text must
// still be readable script once every ~p or ~s is replaced.
U_val readFormatted(const char16_t* format, const U_array& args) {
  U_val text(false, U::formatArray(format, args));
  return U::read(text.stringOrArrayStringBuffer());
}

}  // namespace

// Each failure sets an error and returns with ready_ still false. step() tests ready_ before it
// uses download_, which may be null or not yet initialised at that point.
Vey_progressiveDownloader::Vey_progressiveDownloader(K_platformApi* platform, int portNumber, const char16_t* path,
                                                     int mode)
    : platform_(platform),
      path_(U_val::newText(path ? path : u"")),
      portNumber_(portNumber),
      download_(K_serialPortTools::installed().newDownload ? K_serialPortTools::installed().newDownload() : nullptr) {
  if (!platform_ || !path || platform_->newReadBinaryFile(&bytes_, &length_, path) != 0) {
    // A failed read may have left a buffer behind. It is freed here and the pointer nulled, so the
    // destructor's delete[] has nothing to free twice.
    delete[] bytes_;
    bytes_ = nullptr;
    length_ = 0;
    setError(U::read(u"{[errorMessageBig #[\"||Error reading file.\"]]}"));
    return;
  }
  if (!download_) {
    setError(U::read(u"{[errorMessageBig #[\"||Download error.\"]]}"));
    return;
  }
  download_->init(nullptr, portNumber_, bytes_, length_, 9600, 8, 0, 0, mode);
  setProgress(U::read(u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}"));
  ready_ = true;
}

// The download is closed before the bytes are freed, because init was handed the pointer to them.
Vey_progressiveDownloader::~Vey_progressiveDownloader() {
  if (download_) download_->close();
  delete[] bytes_;
}

void Vey_progressiveDownloader::setProgressFromDownload() {
  // An empty file counts as fully sent, which avoids dividing zero by zero. Otherwise 512 of 2048
  // bytes gives 0.25; the cast to double keeps the division from truncating to 0.
  const uint32_t size = download_->size();
  const double fraction = size == 0 ? 1.0 : double(download_->transferred()) / size;
  U_array args;
  args.push(U_val(fraction));
  args.push(U_val(int32_t(download_->transferred())));
  setProgress(
      readFormatted(u"{[progressFraction ~p][progressMessageBig #[\"||Connected.\"]][progressMessageSmall "
                    u"#[\"Bytes downloaded: ~p\"]]}",
                    args));
}

// Refuses with 1 a second start or a finished job. Otherwise it only marks the job started and
// reports zero progress; the sending is left to step().
int Vey_progressiveDownloader::start(const U_val&) {
  if (started_ || isFinished()) return 1;
  started_ = true;
  U_array args;
  args.push(U_val(0.0));
  args.push(U_val(int32_t(0)));
  setProgress(
      readFormatted(u"{[progressFraction ~p][progressMessageBig #[\"||Connected.\"]][progressMessageSmall "
                    u"#[\"Bytes downloaded: ~p\"]]}",
                    args));
  return 0;
}

// Sends one batch, then lets the status after it decide: 0 reports progress, 1 ends in success,
// any other value ends in an error carrying the download's text. The step that ends the job still
// returns 0.
int Vey_progressiveDownloader::step() {
  if (!ready_ || isFinished()) return 1;
  download_->writeNextBatch();
  switch (download_->status()) {
    case 0: setProgressFromDownload(); break;
    case 1: setSuccess(U::read(u"{[mySuccessMessage #[\"Download complete.\"]][numErrors 0]}")); break;
    default: {
      U_array args;
      const char16_t* text = download_->errorText();
      args.push(U_val(text ? text : u""));
      setError(readFormatted(u"{[errorMessageBig #[~s]]}", args));
      break;
    }
  }
  return 0;
}

std::shared_ptr<Vey_progressiveDownloader> newProgressiveDownloader(K_platformApi* platform, int portNumber,
                                                                    const char16_t* path, int mode) {
  return std::make_shared<Vey_progressiveDownloader>(platform, portNumber, path, mode);
}
