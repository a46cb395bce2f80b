// The layout map's built-in self-test: the rail panel's layout of one to
// four rails of the default module type into the space given.
#include <cmath>
#include <memory>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "u/array/u_array.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"

// Registered under the name of the layout map's face, which the session
// knows the map by.
static U_unitTest registration_Vey_layoutGui_testRailMetrics(u"Vey_layoutGui::testRailMetrics()",
                                                             &Vey_siteLayoutGui::testRailMetrics);

int Vey_siteLayoutGui::testRailMetrics() {
  using U_selfTest::expect;
  using U_selfTest::expectInt;
  using U_selfTest::expectNear;
  Vey_firingCatalogue catalogue;
  Vey_railReading reading;
  reading.catalogue = &catalogue;
  reading.defaultModuleType = U::internSymbol(u"cobra_18m_100ths");
  reading.customTemplate = u"#99-#32";
  U_symbol* apple = U::internSymbol(u"apple");
  // The record is large: it lives on the heap, as the map keeps its own.
  auto m = std::make_unique<Vey_railMetrics>();
  U_val rows = U_val::newArray();
  auto layOut = [&](double w, double h) {
    computeRailMetrics(m.get(), w, h, 80, 10, rows.getArrayZ(), false, apple, reading, nullptr);
  };
  auto addRow = [&](const char16_t* text) { rows.push(U::read(text)); };
  int failed = 0;

  layOut(500, 150);
  failed += expectInt(m->count_, 0, u"no rows: rails");
  failed += expectNear(m->width_, 0, 0, u"no rows: panel width");

  addRow(u"{[position apple] [pinAddress \"1\"] [railAddress \"0\"]}");
  layOut(500, 150);
  failed += expectInt(m->count_, 1, u"one row: rails");
  failed += expect(m->width_ >= 10, u"one row: panel width at least 10");

  layOut(35, 150);
  failed += expectInt(m->count_, 1, u"one row in 35: rails");
  failed += expectNear(m->width_, 35, 0.01, u"one row in 35: panel width");

  addRow(u"{[position apple] [pinAddress \"1\"] [railAddress \"1\"]}");
  layOut(125, 150);
  failed += expectInt(m->count_, 2, u"two rails: rails");
  failed += expectNear(m->width_, 125, 0.01, u"two rails: panel width");
  failed += expect(m->height_ <= 41.67, u"two rails: panel height at most 41.67");

  addRow(u"{[position apple] [pinAddress \"1\"] [railAddress \"2\"]}");
  addRow(u"{[position apple] [pinAddress \"1\"] [railAddress \"3\"]}");
  layOut(65, 400);
  failed += expectInt(m->count_, 4, u"four rails: rails");
  failed += expectNear(m->width_, 65, 0.01, u"four rails: panel width");
  if (m->count_ == 4) {
    const Vey_layoutRail* r = m->rails_;
    failed += expectNear(r[0].y_, r[1].y_, 0.01, u"four rails: the first two share a row");
    failed += expectNear(r[2].y_, r[3].y_, 0.01, u"four rails: the last two share a row");
    failed += expect(std::fabs(r[2].y_ - r[0].y_) >= 0.01, u"four rails: two rows");
  }
  return failed;
}
