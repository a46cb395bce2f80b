// Times printing 1,000 labels of a script table on sheets of 3 by 10
// labels (34 Letter pages; target under 5 s). The files go to a scratch
// folder under /tmp, removed at the end; the platform is the headless one
// with the desktop's PDF back end, and opens no file.
//   corvel_label_bench
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "print_bench_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace printBench;

namespace {

constexpr int kLabels = 1000;

}  // namespace

int main() {
  Bench bench("corvel_label_bench");
  const std::string& folder = bench.folder;
  {
    Vey_show show(&bench.app, 0, 0, nullptr);
    auto* script = static_cast<Vey_editSession*>(show.session(Vey_tables::KindScript));
    U_val rows = U_val::newArray();
    for (int i = 0; i < kLabels; ++i) {
      U_map* row = new U_map;
      row->setAtKey(S::actionTime.get(), U_val(1000 + 250 * i));
      row->setAtKey(S::partNumber.get(), U_val(numbered(u"PN-", i % 40)));
      row->setAtKey(S::position.get(), U_val(numbered(u"P", i % 3 + 1)));
      row->setAtKey(S::tilt.get(), U_val(double(i % 7) - 3));
      rows.getArrayZ()->push(U_val(false, row));
    }
    check(script->addRows(rows.getArrayZ(), false) == Ok, "adding the events");
    script->assembledRows();
    U_val blueprint = U::read(
        u"{[labelMeasurements [3 10 66.675 25.4 4.2333 13.4055 11.9944 2.0 2.0 2.0 0.6 0.6 0.12 0.25 0.5 0.25 0.1 "
        u"0.1 0.2]] [labelDesign [partNumber boldBlackTextOnWhite position angleBasedColors actionTime "
        u"countBasedColors tilt sizeBasedColors]]}");
    const std::u16string path = U_string::fromUtf8String(folder + "/labels.pdf");
    Clock::time_point t = Clock::now();
    check(script->printLabelPages(path.c_str(), blueprint.getMapZ()) == Ok, "labels");
    std::printf("labels: %d labels on %d pages in %.3f s (target 5 s)\n", kLabels, (kLabels + 29) / 30,
                secondsSince(t));
  }
  return 0;
}
