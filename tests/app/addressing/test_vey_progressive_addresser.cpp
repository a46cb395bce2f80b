// The progressive addressing job over a fake show and a fake clock.
#include <catch.hpp>

#include <memory>
#include <string>

#include "addressing_fake_show.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_progressive_addresser.h"
#include "test_support.h"

using namespace Vey_addressing;

namespace {

// Stands in for the application around a job. The show and the catalogue are members handed out by
// address or reference, so a host must outlive the jobs and addressers that use it; the tests
// declare it first for that reason.
struct FakeHost : JobHost {
  FakeAddressingShow show;
  Vey_firingCatalogue catalogueObject;
  bool hasClock = true;
  double now = 0;
  ShowApi* activeShow() override { return &show; }
  const Vey_firingCatalogue& catalogue() override { return catalogueObject; }
  // With hasClock off this returns 1 and leaves the output alone, which makes the job step on
  // every poll. Otherwise time moves only when a test sets now.
  int nowSeconds(double* out) override {
    if (!hasClock) return 1;
    *out = now;
    return 0;
  }
};

// A null map reads as undefined, so a result that was not handed out fails a comparison instead of
// crashing in the lookup.
U_val valueAt(U_map* map, const char16_t* key) { return map ? map->valAtKey(U_val(U::internSymbol(key))) : U_val(); }

struct Polled {
  bool finished = false;
  U_val success, error, progress;
};
Polled poll(K_job& job) {
  Polled p;
  // The pointers start as null because a poll need not set all three maps.
  U_map *success = nullptr, *error = nullptr, *progress = nullptr;
  job.poll(&p.finished, &success, &error, &progress);
  // poll hands each map out with a reference of its own.
  p.success = U_val(false, success);
  // Passing false makes the value take over the reference and not add one, so the maps are
  // released with the Polled object and the tests release nothing by hand.
  p.error = U_val(false, error);
  p.progress = U_val(false, progress);
  return p;
}

// Gives an empty string when there is no error map or no message in it, so a test that expects a
// message fails with a plain mismatch.
std::string errorMessage(const U_val& error) {
  U_val message = error.isMap() ? valueAt(error.getMapZ(), u"errorMessageBig") : U_val();
  return message.getWcsPermissive() ? u8(message.getWcsPermissive()) : "";
}

// Three positions in three sections: three groups.
void threeGroups(FakeHost& host) {
  host.show.parts = U::read(u"{[s75 {[partType shell] [size 75000.2]}]}");
  host.show.settings.setAtKey(S::defaultModuleType.get(), U_val(S::fireone_fm.get()));
  // The events share their time and part number and differ only in position, so nothing but the
  // positions and their sections can split them into groups.
  host.show.setScript(
      u"[{[eventTime 1300] [position posa] [partNumber s75]} {[eventTime 1300] [position posb] [partNumber s75]}"
      u" {[eventTime 1300] [position posc] [partNumber s75]}]");
  host.show.positions =
      U::read(u"[{[position posa] [section S1]} {[position posb] [section S2]} {[position posc] [section S3]}]");
}

}  // namespace

TEST_CASE("The job paces its steps over one and a half seconds", "[addressing]") {
  FakeHost host;
  threeGroups(host);
  ProgressiveAddressJob job(std::make_shared<JobHost*>(&host), 2, nullptr, nullptr);
  REQUIRE(job.start(U_val()) == 0);
  // A job starts once; a second start is refused with 1 and must not disturb the run checked
  // below.
  CHECK(job.start(U_val()) == 1);
  // Catch runs the test case from the top for each section, so each one gets a fresh host and a
  // newly started job.
  SECTION("with a clock") {
    struct Poll {
      double at;
      int done;
    };
    // Three groups over 1.5 s make one step per 0.5 s. At 0.49 s nothing is done, at 0.5 s one
    // group, or 1/3, and at 1.0 s two, or 2/3; the polls at 0.99 and 1.49 s show that no step
    // comes early.
    for (Poll p : {Poll{0.0, 0}, Poll{0.49, 0}, Poll{0.5, 1}, Poll{0.99, 1}, Poll{1.0, 2}, Poll{1.49, 2}}) {
      host.now = p.at;
      Polled polled = poll(job);
      CHECK_FALSE(polled.finished);
      // The steps only compute. The show stays untouched until the last one, which is what lets a
      // job be cancelled halfway without leaving part of the result behind.
      CHECK(host.show.writes == 0);
      double fraction = 0;
      valueAt(polled.progress.getMapZ(), u"progressFraction").doublePermissive(&fraction);
      CHECK(fraction == Approx(p.done / 3.0));
    }
    host.now = 1.5;
    Polled last = poll(job);
    CHECK(last.finished);
    // The results of all three groups go to the show in a single write.
    CHECK(host.show.writes == 1);
    CHECK(valueAt(last.success.getMapZ(), u"numWiringErrors") == U_val(0));
  }
  SECTION("without a clock every poll steps") {
    host.hasClock = false;
    // One step per poll and three groups: the first two polls leave the job unfinished and the
    // third ends it.
    CHECK_FALSE(poll(job).finished);
    CHECK_FALSE(poll(job).finished);
    CHECK(poll(job).finished);
  }
}

TEST_CASE("The job reports error counts and folds its undo steps", "[addressing]") {
  FakeHost host;
  // Without a clock the sections can simply poll until the job ends and need not advance the time.
  host.hasClock = false;
  SECTION("wiring and racking errors") {
    // posb has two pins on its start module and the next group's start
    // module one module on: its third and fourth rows get error. posa's
    // rack has one tube: its second row goes without a rack.
    host.show.parts = U::read(
        u"{[s75 {[partType shell] [size 75000.2]}] [r1 {[partType rack] [numTubes 1] [size 75000.2]}]"
        u" [r2 {[partType rack] [numTubes 2] [size 75000.2]}]}");
    host.show.settings.setAtKey(S::defaultModuleType.get(), U_val(S::fireone_fm.get()));
    host.show.layout = U::read(
        u"[{[rack 1] [partNumber r1] [position posa] [rackAngle [0 0 0]]}"
        u" {[rack 2] [partNumber r2] [position posb] [rackAngle [0 0 0]]}"
        u" {[rack 3] [partNumber r1] [position posc] [rackAngle [0 0 0]]}]");
    host.show.blueprints = U::read(u"[{[blueprint bp] [railModuleIncrementsOnChangeOf \"2\"]}]");
    host.show.setScript(
        u"[{[eventTime 1300] [position posa] [partNumber s75]} {[eventTime 1310] [position posa] [partNumber s75]}"
        u" {[eventTime 1300] [position posb] [partNumber s75]} {[eventTime 1310] [position posb] [partNumber s75]}"
        u" {[eventTime 1320] [position posb] [partNumber s75]} {[eventTime 1330] [position posb] [partNumber s75]}"
        u" {[eventTime 1300] [position posc] [partNumber s75]}]");
    // posb starts at module 01 and posc at 02, so posb cannot spill over onto the next module.
    // posa starts at 05, out of the way of both.
    host.show.positions = U::read(
        u"[{[position posa] [section S1] [startModule \"05\"]} {[position posb] [section S2] [startModule \"01\"]}"
        u" {[position posc] [section S3] [startModule \"02\"]}]");
    // The addresser lives as long as its jobs use it, as the application's does.
    ProgressiveAddresser addresser(&host);
    auto job = addresser.createJob(U::internSymbol(u":addressShowWithBlueprints"), U::read(u"[bp]").getArrayZ());
    REQUIRE(job);
    job->start(U_val());
    Polled last;
    // The limit of ten polls turns a job that never ends into a failed REQUIRE and not a hanging
    // test; three groups need only three.
    for (int i = 0; i < 10 && !last.finished; ++i) last = poll(*job);
    REQUIRE(last.finished);
    CHECK(valueAt(last.success.getMapZ(), u"numWiringErrors") == U_val(2));
    // posb also has more rows than its rack has tubes, four against two, but its third and fourth
    // already count as wiring errors, so only posa's second row is counted here.
    CHECK(valueAt(last.success.getMapZ(), u"numRackingErrors") == U_val(1));
    U_val message = valueAt(last.success.getMapZ(), u"mySuccessMessage");
    REQUIRE(message.getWcsPermissive());
    CHECK(u8(message.getWcsPermissive()).rfind("||Summary of addressing\nBlueprint: {{bp}}", 0) == 0);
    // The message is a text array, as the #[ shows, though getWcsPermissive above reads it like a
    // plain text.
    CHECK(stringified(message).rfind("#[\"||Summary of addressing", 0) == 0);
  }
  SECTION("a show with nothing to address says so in a text array") {
    // The addresser lives as long as its jobs use it, as the application's does.
    ProgressiveAddresser addresser(&host);
    auto job = addresser.createJob(U::internSymbol(u":addressShowWithBlueprints"), U::read(u"[]").getArrayZ());
    REQUIRE(job);
    job->start(U_val());
    Polled last;
    for (int i = 0; i < 10 && !last.finished; ++i) last = poll(*job);
    REQUIRE(last.finished);
    CHECK(stringified(valueAt(last.success.getMapZ(), u"mySuccessMessage")) == "#[\"||Nothing to address!\"]");
    // Both counts are present as 0 even when nothing was addressed, so a reader of the result
    // needs no special case.
    CHECK(valueAt(last.success.getMapZ(), u"numRackingErrors") == U_val(0));
    CHECK(valueAt(last.success.getMapZ(), u"numWiringErrors") == U_val(0));
  }
  SECTION("defaults and results become one undo step") {
    threeGroups(host);
    {
      // The addresser lives as long as its jobs use it, as the application's does.
      ProgressiveAddresser addresser(&host);
      auto job = addresser.createJob(U::internSymbol(u":addressShow"), U::read(u"[[[defaultSection S9]]]").getArrayZ());
      REQUIRE(job);
      // Creating the job already writes the defaults to the show, as an undo step of its own
      // before start is called.
      CHECK(host.show.undoSteps == 1);
      job->start(U_val());
      while (!poll(*job).finished) {}
      CHECK(host.show.undoSteps == 2);
    }
    // Leaving the inner block destroys the job and then the addresser. By then the step for the
    // defaults and the step for the results are one, so a single undo takes back both.
    CHECK(host.show.undoSteps == 1);
    CHECK(host.show.combined == 2);
  }
  SECTION("a user's step between them is never folded in") {
    threeGroups(host);
    {
      // The addresser lives as long as its jobs use it, as the application's does.
      ProgressiveAddresser addresser(&host);
      auto job = addresser.createJob(U::internSymbol(u":addressShow"), U::read(u"[[[defaultSection S9]]]").getArrayZ());
      job->start(U_val());
      // This step falls between the defaults, step 1, and the results, step 3. Folding those two
      // together would sweep up the user's change as well, so all 1 + 1 + 1 = 3 steps must remain.
      ++host.show.undoSteps;  // the user changes another table
      while (!poll(*job).finished) {}
    }
    CHECK(host.show.combined == 0);
    CHECK(host.show.undoSteps == 3);
  }
}

TEST_CASE("Jobs that do not run, stop or find the show changed", "[addressing]") {
  FakeHost host;
  host.hasClock = false;
  threeGroups(host);
  ProgressiveAddresser service(&host);
  SECTION(":addressShow without an array gives no job; an unknown kind none") {
    // The first argument must be an array of defaults; the number 5 is not one, so there is no job
    // at all. The unknown kind below fails although its arguments are well formed.
    CHECK_FALSE(service.createJob(U::internSymbol(u":addressShow"), U::read(u"[5]").getArrayZ()));
    CHECK_FALSE(service.createJob(U::internSymbol(u"addressSomething"), U::read(u"[[]]").getArrayZ()));
  }
  SECTION("preflight") {
    auto job = service.createJob(U::internSymbol(u":addressShowWithBlueprints"), U::read(u"[]").getArrayZ());
    U_map* out = nullptr;
    REQUIRE(job->preflight(&out) == 0);
    // Takes over the reference that preflight handed out, so the map lives through the check and
    // is released with the section.
    U_val held(false, out);
    CHECK(u8(valueAt(out, u"preflightMessage").getWcsPermissive()) == "||Unnecessary preflight: {{999}}");
  }
  SECTION("a job without defaults to address with fails at once") {
    // An empty array of defaults, unlike the 5 above, does give a job, but one that carries its
    // error from the beginning and refuses both start and preflight with 1.
    auto job = service.createJob(U::internSymbol(u":addressShow"), U::read(u"[[]]").getArrayZ());
    REQUIRE(job);
    CHECK(errorMessage(job->errorResult()) == "||Something bad happened.");
    CHECK(job->start(U_val()) == 1);
    U_map* out = nullptr;
    CHECK(job->preflight(&out) == 1);
  }
  SECTION("a cancelled job writes nothing") {
    auto job = service.createJob(U::internSymbol(u":addressShowWithBlueprints"), U::read(u"[]").getArrayZ());
    job->start(U_val());
    // One of the three groups is done when the cancel comes, so there are results that must be
    // thrown away.
    poll(*job);
    CHECK(job->cancel() == 0);
    Polled after = poll(*job);
    // A cancelled job counts as finished and reports the reason as its error, so a loop that polls
    // until the end still stops.
    CHECK(after.finished);
    CHECK(errorMessage(after.error) == "||Cancelled.");
    CHECK(host.show.writes == 0);
  }
  SECTION("a show changed while addressing is left as it was") {
    auto job = service.createJob(U::internSymbol(u":addressShowWithBlueprints"), U::read(u"[]").getArrayZ());
    job->start(U_val());
    poll(*job);
    // Only the change counter moves and no row is altered, so the job has to notice the edit by
    // the counter. Its results belong to the rows as they were at the start, and writing them
    // could overwrite what the user did since.
    ++host.show.scriptChanges;  // the user edits the script meanwhile
    Polled last;
    while (!last.finished) last = poll(*job);
    CHECK(errorMessage(last.error) == "||The show changed while addressing. Nothing was changed.");
    CHECK(host.show.writes == 0);
  }
}
