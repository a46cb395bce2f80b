// What the built-in corvelApp runs: the creation of the application object,
// put into its operation slot at start-up.
#include "app/application/vey_app.h"
#include "k/script/k_operation_slots.h"
#include "u/script/u_evaluator.h"

void Vey_app::installCorvelAppOperation() {
  // The slot's built-in answers error itself when no live platform is bound.
  K_operationSlots::setCorvelAppOperation([](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(Vey_app::createAndRegister(platform, ev, args));
  });
  installCommandOperations();
}
