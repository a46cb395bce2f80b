// The tests' windowless application object.
#include "account_app.h"

#include "k/platform/k_null_platform.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

HeadlessPlatform::HeadlessPlatform() : platform_(K_nullPlatform::create()) {}

HeadlessPlatform::~HeadlessPlatform() { K_platformApi::releasePlatform(&platform_); }

AccountApp::AccountApp() : platform_(K_nullPlatform::create()), ev_(std::make_unique<U_evaluator>()) {
  ev_->definePlatformFunctions();
  ev_->setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform_))), false);
  ev_->setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
  ev_->setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
  U_val args = U_val::newArray({U_val(S::noWindow.get())});
  U_val map = Vey_app::createAndRegister(platform_, ev_.get(), args.getArrayZ());
  void* object = nullptr;
  if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
    app = static_cast<Vey_app*>(object);
  REQUIRE(app);
}

AccountApp::~AccountApp() {
  for (U_symbol* name : {S::corvel_.get(), S::commandQueue_.get(), S::appWindows_.get()})
    ev_->setVariable(name, U_val(), false);
  ev_->setVariable(U::internSymbolFromChars("job_"), U_val(), false);
  ev_.reset();
  K_platformApi* p = platform_;
  K_platformApi::releasePlatform(&p);
}

std::string AccountApp::run(const char16_t* text) {
  U_val out;
  ev_->evaluateText(&out, text);
  return stringified(out);
}
