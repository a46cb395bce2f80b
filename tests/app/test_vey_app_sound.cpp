// The application's firework sounds: the show sound player and its effect
// walker made on the evaluator's sound player, and the tick that moves the
// listener's clock on.
#include <catch.hpp>

#include "app/application/vey_app.h"
#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_sound_self_test_support.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "k/platform/k_null_platform.h"
#include "k/sound/k_sound_self_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

class FolderNullPlatform : public K_nullPlatform {
 public:
  std::u16string folder;
  // The pointer leads into the member string, so it is valid only while folder is unchanged. The
  // fixture sets folder once, before an application exists.
  const char16_t* appDirectoryPath() override { return folder.c_str(); }
};

struct Fixture {
  K_soundSelfTest::ScratchFolder scratch;
  FolderNullPlatform* platform = new FolderNullPlatform();
  Vey_soundSelfTest::NotingOutput* output = new Vey_soundSelfTest::NotingOutput;
  K_soundSelfTest::HandClock clock;
  U_evaluator ev;
  Fixture() {
    platform->folder = scratch.file("");
    // The cast to K_platformApi* comes first because a void* loses its type: whoever reads the
    // variable must cast back to the very type that was stored.
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
  }
  // The evaluator is a member and is destroyed after this body, when the platform has already been
  // released. The variables are therefore emptied first, the application's before those of the
  // things it works with.
  ~Fixture() {
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    ev.setVariable(S::soundPlayer_.get(), U_val(), false);
    output->release();
    // releasePlatform takes the address of a K_platformApi pointer, which a pointer to the derived
    // class cannot supply, hence the local copy.
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  // The application stays registered with the evaluator, so a test must not delete the pointer.
  // Null means that the answer was no map or held no object of the expected type.
  Vey_app* create() {
    U_val args = U_val::newArray({U_val(S::noWindow.get())});
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (!map.isMap() || U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) != Ok) return nullptr;
    return static_cast<Vey_app*>(object);
  }
};

}  // namespace

TEST_CASE("Vey_app: the show's firework sounds play on the evaluator's sound player", "[appSound]") {
  Fixture f;
  // Bound before create(), so the player is in place when the application is made; the other test
  // leaves this step out.
  U_map* bound = U_map::newObjectMap(S::soundPlayerApi.get(), f.output, nullptr);
  f.ev.setVariable(S::soundPlayer_.get(), U_val(false, bound), false);
  Vey_app* app = f.create();
  REQUIRE(app);
  REQUIRE(app->sound()->showSoundPlayer());
  REQUIRE(app->sound()->vdlSoundPlayer());
  CHECK(app->sound()->vdlSoundPlayer()->soundPlayer() == app->sound()->showSoundPlayer());
  K_soundSelfTest::HandClock* clock = &f.clock;
  app->setClock(clock);
  clock->ms = 2000;
  // Takes over the time of the hand clock, so the player's clock reads 2000 before any sound is
  // asked for.
  app->sound()->updateSoundListener();
  CHECK(app->sound()->showSoundPlayer()->clockMs() == 2000);
  // Without a show the listener stands at the origin: a report there is
  // heard at once.
  const double origin[3] = {0, 0, 0};
  REQUIRE(app->sound()->showSoundPlayer()->playEffectSound(10, S::report.get(), nullptr, 25.4, 0, origin, false, 1) ==
          0);
  // Time moves on by 20 ms by hand, and tick() alone has to carry it to the listener and let the
  // waiting sound out.
  clock->ms = 2020;
  app->tick();
  REQUIRE(f.output->played.size() == 1);
  CHECK(f.output->played[0].key == app->sound()->showSoundPlayer()->sampleKey(16));
  // Both arrays start with values other than the expected ones, so a call that wrote nothing would
  // fail.
  double position[3] = {1, 1, 1};
  float orientation[4] = {0, 0, 0, 0};
  REQUIRE(app->sound()->showSoundPlayer()->listenerPose(position, orientation) == 0);
  CHECK((position[0] == 0 && position[1] == 0 && position[2] == 0));
  CHECK((orientation[0] == 1 && orientation[1] == 0 && orientation[2] == 0 && orientation[3] == 0));
}

TEST_CASE("Vey_app: without a sound player the show's sounds play nowhere", "[appSound]") {
  Fixture f;
  Vey_app* app = f.create();
  REQUIRE(app);
  REQUIRE(app->sound()->showSoundPlayer());
  const double origin[3] = {0, 0, 0};
  // The show sound player exists even so, but answers 1 instead of the 0 it gives when the sound
  // is accepted.
  CHECK(app->sound()->showSoundPlayer()->playEffectSound(0, S::report.get(), nullptr, 25.4, 0, origin, false, 1) == 1);
  app->tick();
  CHECK(f.output->played.empty());
}
