// The editors' built-ins in their operation slots: tableEdit,
// tableEditOpen, pixelEdit, pixelEditOpen and pixelStore.
#include "k/edit/k_pixel_edit_session.h"
#include "k/edit/k_pixel_store.h"
#include "k/edit/k_table_edit_session.h"
#include "k/script/k_operation_slots.h"
#include "u/script/u_evaluator.h"

// Fills five operation slots with functions that capture nothing: each calls one opener or maker
// and passes what it returns to the evaluator as the value of the call. Failures take the same
// path, so a refused pixel store size reaches the script as an error value. The pixelStore entry
// ignores the platform, since making a store opens no window.
void K_tableEdit::installOperations() {
  using K_operationSlots::Slot;
  K_operationSlots::fill(Slot::tableEdit, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(openTableEditSession(platform, ev, args));
  });
  K_operationSlots::fill(Slot::tableEditOpen, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(openTableEditSessionFromFile(platform, ev, args));
  });
  K_operationSlots::fill(Slot::pixelEdit, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(K_pixelEdit::openPixelEditSession(platform, ev, args));
  });
  K_operationSlots::fill(Slot::pixelEditOpen, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(K_pixelEdit::openPixelEditSessionFromFile(platform, ev, args));
  });
  K_operationSlots::fill(Slot::pixelStore, [](K_platformApi*, U_evaluator* ev, U_array* args) {
    ev->setValue(K_pixelStores::newPixelStoreMapFromArgs(args));
  });
}
