// The progressive addressing job and its service.
#include "app/addressing/vey_progressive_addresser.h"

#include <cmath>

#include "app/addressing/vey_firing_catalogue.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_addressing {

namespace {

// Steps are spread over at least this many seconds.
constexpr double kPacingSeconds = 1.5;

// Builds a value by writing it as text and reading that text back, so the format must be readable
// text once its ~p and ~s places are filled.
U_val readFormatted(const char16_t* format, const U_array& args) {
  // ~s writes a text array in its readable form, #["..."], and a bare text
  // as "...".
  U_val text(false, U::formatArray(format, args));
  return U::read(text.stringOrArrayStringBuffer());
}
// The positions go in as a text array, which ~s writes with its own #[...], so the format has no
// brackets round that ~s; the success message in step passes bare characters and has them.
U_val progressValue(double fraction, const std::u16string& positions) {
  U_array args;
  args.push(U_val(fraction));
  args.push(U_val::newText(positions.c_str()));
  return readFormatted(u"{[progressFraction ~p][progressMessageBig #[\"||Positions\"]][progressMessageSmall ~s]}",
                       args);
}

}  // namespace

// run_ stays null without an active show, for kind 1 without rows or without a phrase, and for an
// unknown kind. Such a job still exists but carries an error, and ready_ stays false so that
// preflight answers 1.
ProgressiveAddressJob::ProgressiveAddressJob(JobHostLink host, int kind, U_symbol* forcedBlueprint,
                                             U_array* defaultRows)
    : kind_(kind), host_(std::move(host)) {
  JobHost* live = *host_;
  show_ = live ? live->activeShow() : nullptr;
  if (show_) {
    // The undo count is taken before the defaults are stored and again after, so that the
    // destructor can tell the job's own steps from the user's.
    undoStepsAtCreation_ = show_->numUndoSteps();
    undoStepsAfterDefaults_ = undoStepsAtCreation_;
    RunOptions options;
    if (kind_ == 1 && defaultRows) {
      show_->setAddressingDefaults(defaultRows);
      undoStepsAfterDefaults_ = show_->numUndoSteps();
      defaultsPhrase_ = show_->addressingDefaultsPhrase(defaultRows);
      if (const char16_t* phrase = defaultsPhrase_.getWcsPermissive()) {
        options.phrase = phrase;
        run_ = newAddressingRun(live->catalogue(), show_, options);
      }
    } else if (kind_ == 2) {
      options.forcedBlueprint = forcedBlueprint;
      run_ = newAddressingRun(live->catalogue(), show_, options);
    }
  }
  if (run_) {
    setProgress(U::read(u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}"));
    ready_ = true;
  } else {
    setError(U::read(u"{[errorMessageBig #[\"||Something bad happened.\"]]}"));
  }
}

// The run reads the show only while it steps: dropped with a closed show it
// touches nothing, and there are no steps of the show's left to fold.
ProgressiveAddressJob::~ProgressiveAddressJob() {
  ShowApi* show = liveShow();
  if (!show) return;
  // These answers must be taken before reset() drops the run.
  const bool wrote = run_ && run_->wroteResults();
  const int beforeWrite = run_ ? run_->undoStepsBeforeWrite() : -1;
  run_.reset();
  // The stored defaults and the results become one step, but only when no
  // step of the user's lies among or after them.
  const int now = show->numUndoSteps();
  // Created at 10 steps, defaults stored at 11, results at 12: jobSteps is 2, beforeWrite 11 and
  // now 12, and the two are folded. Had the user made a step before the results, beforeWrite would
  // be 12 and nothing would be folded.
  const int jobSteps = (undoStepsAfterDefaults_ - undoStepsAtCreation_) + (wrote ? 1 : 0);
  const bool contiguous = !wrote || (beforeWrite == undoStepsAfterDefaults_ && now == beforeWrite + 1);
  // A single step needs no folding. The last test also covers a run that wrote nothing, where
  // contiguous is true whatever the user did since.
  if (contiguous && jobSteps > 1 && now - undoStepsAtCreation_ == jobSteps) show->combineUndoSteps(jobSteps);
}

ShowApi* ProgressiveAddressJob::liveShow() const {
  JobHost* host = *host_;
  return show_ && host && host->isOpen(show_) ? show_ : nullptr;
}

void ProgressiveAddressJob::setProgressFromRun() {
  double fraction = 0;
  std::u16string text;
  run_->progress(&fraction, &text);
  setProgress(progressValue(fraction, text));
}

int ProgressiveAddressJob::start(const U_val&) {
  if (started_ || isFinished()) return 1;
  if (!liveShow()) {
    setError(U::read(u"{[errorMessageBig #[\"||The show was closed.\"]]}"));
    return 1;
  }
  startTime_ = 0;
  (*host_)->nowSeconds(&startTime_);
  started_ = true;
  setProgressFromRun();
  return Ok;
}

int ProgressiveAddressJob::step() {
  if (!started_ || isFinished()) return 1;
  if (!liveShow()) {
    setError(U::read(u"{[errorMessageBig #[\"||The show was closed.\"]]}"));
    return Ok;
  }
  uint32_t done = 0, total = 0;
  run_->stepCounts(&done, &total);
  double now = 0, elapsed = 0;
  if ((*host_)->nowSeconds(&now) == Ok && total != 0) {
    elapsed = now - startTime_;
    // Step done + 1 is due at its share of kPacingSeconds: with a total of 3 the first at 0.5 s,
    // the last at 1.5 s. An earlier poll returns Ok without running anything. A clock that went
    // back or a total of 0 does not hold the run up.
    if (elapsed >= 0 && elapsed < double(done + 1) / double(total) * kPacingSeconds) return Ok;
  }
  run_->run();
  if (run_->isFinished()) {
    if (run_->showChanged()) {
      setError(U::read(u"{[errorMessageBig #[\"||The show changed while addressing. Nothing was changed.\"]]}"));
      return Ok;
    }
    const U_val& summary = run_->summary();
    // The message goes in as its bare characters, so that ~s quotes them
    // and #[...] reads them back as a text array whatever the summary held.
    U_array args;
    args.push(U_val(summary.getWcsPermissive() && !summary.isSymbol() ? summary.getWcsPermissive()
                                                                      : u"||Nothing to address!"));
    args.push(U_val(run_->rackingErrors()));
    args.push(U_val(run_->wiringErrors()));
    setSuccess(readFormatted(u"{[mySuccessMessage #[~s]][numRackingErrors ~p][numWiringErrors ~p]}", args));
    return Ok;
  }
  double fraction = 0;
  std::u16string text;
  run_->progress(&fraction, &text);
  U_array args;
  args.push(U_val(int32_t(done)));
  args.push(U_val(int32_t(total)));
  args.push(U_val(std::floor(elapsed * 100 + 0.5) / 100));
  args.push(U_val::newText(text.c_str()));
  U_val line(false, U::formatArray(u"numStepsAlreadyCompleted = ~p; total = ~p, time = ~p, message = ~p", args));
  U_LOG(line);
  setProgress(progressValue(fraction, text));
  return Ok;
}

// With a null out this only asks whether the job is ready. Otherwise *out must come in null and
// receives a reference that the caller owns.
int ProgressiveAddressJob::preflight(U_map** out) {
  if (!ready_) return 1;
  if (!out) return Ok;
  U_VERIFY(*out == nullptr);
  U_array args;
  args.push(U_val(999));
  U_val message = readFormatted(u"{[preflightMessage \"||Unnecessary preflight: {{~p}}\"]}", args);
  if (!message.isMap()) return 1;
  *out = message.getMapZ();
  // The local message gives up its reference on return, so the caller's is added here.
  ++(*out)->refCount_;
  return Ok;
}

std::shared_ptr<K_job> ProgressiveAddresser::createJob(U_symbol* kind, U_array* arguments) {
  U_symbol* const addressShow = S::kw_addressShow.get();
  U_symbol* const withBlueprints = S::kw_addressShowWithBlueprints.get();
  U_val first = arguments && arguments->length() > 0 ? arguments->valAtIndex(0) : U_val();
  if (kind == addressShow) {
    // Without an array of rows there is no job at all, while the blueprint kind takes a missing or
    // non-symbol argument as no forced blueprint.
    if (!first.isArray()) return nullptr;
    return std::make_shared<ProgressiveAddressJob>(host_, 1, nullptr, first.getArrayZ());
  }
  if (kind == withBlueprints) {
    return std::make_shared<ProgressiveAddressJob>(host_, 2, first.isSymbol() ? first.getSymbolZ() : nullptr, nullptr);
  }
  return nullptr;
}

}  // namespace Vey_addressing
