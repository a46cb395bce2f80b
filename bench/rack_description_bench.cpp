// Times the rack descriptions on texts from outside that grow: each kind of
// description (many row groups, an unclosed group, a run of "(" and one
// long number) at 250,000 to 2,000,000 characters is split, normalised and built
// back from form values whose fan-angle text is as long. Prints the
// microseconds of each; they should grow with the length, not faster.
//   corvel_rack_description_bench
#include <chrono>
#include <cstdio>
#include <string>

#include "app/session/vey_edit_session.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

std::u16string repeated(const std::u16string& front, const std::u16string& piece, size_t length) {
  std::u16string text = front;
  while (text.size() < length) text += piece;
  return text;
}

template <class F>
long long micros(F fn) {
  auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  struct Kind {
    const char* name;
    std::u16string front, piece;
  } kinds[] = {
      {"groups", u"100mm single_shot ", u"(3 x 50mm 1 2 3) "},
      {"unclosed", u"3\" rack (4 x 3\"", u" 10"},
      {"parentheses", u"75mm ", u"("},
      {"digits", u"rack (", u"9"},
  };
  std::printf("%-12s %10s %12s %12s %12s\n", "kind", "bytes", "split_us", "normalise_us", "form_us");
  for (const Kind& kind : kinds) {
    for (size_t length : {250000u, 500000u, 1000000u, 2000000u}) {
      const std::u16string text = repeated(kind.front, kind.piece, length);
      U_symbol* rest = nullptr;
      U_val count, size;
      long long split = micros(
          [&] { Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(text.c_str(), &rest, &count, &size); });
      long long normalise = micros([&] {
        U_array* made =
            Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionInternal(text.c_str(), U_val(17), 5);
        U_array::release(made);
      });
      U_val values = U_val::newArray({U_val::newArray({U_val(S::numTubes1.get()), U_val(40)}),
                                      U_val::newArray({U_val(S::tubeFanAngles1.get()), U_val::newText(text.c_str())})});
      long long form = micros([&] {
        U_array* made =
            Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionFromFormValuesZ(values.getArrayZ());
        U_array::release(made);
      });
      std::printf("%-12s %10zu %12lld %12lld %12lld\n", kind.name, text.size() * 2, split, normalise, form);
    }
  }
  return 0;
}
