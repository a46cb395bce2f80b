// The effect editor's blob cut out of a description and read back.
#include "vdl/parse/vdl_parse.h"
#include "vdl_test_support.h"

namespace {

// The text after the cut and the blob, as "text|blob".
std::string cut(const char16_t* description) {
  U_val text = U_val::newText(description);
  U_val blob = Vdl_parse::extractBlobText(text);
  return u8(text.stringOrArrayStringBuffer()) + "|" + (blob.isDefined() ? u8(blob.stringOrArrayStringBuffer()) : "-");
}

}  // namespace

TEST_CASE("blobs are cut out of a description", "[vdl_blobs]") {
  CHECK(cut(u"red peony") == "red peony|-");
  CHECK(cut(u"red peony   {W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0=}") == "red peony|{W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0=}");
  // Every blob goes, the last is answered; only the ends are trimmed.
  CHECK(cut(u"{one} red {two} peony") == "red  peony|{two}");
  // A "{" without a "}" ends the search and stays.
  CHECK(cut(u"red {one} peony {open") == "red  peony {open|{one}");
  CHECK(cut(u"{open red} peony {") == "peony {|{open red}");
  CHECK(cut(u"") == "|-");
}

TEST_CASE("a blob holds the effect editor's override list", "[vdl_blobs]") {
  auto overrides = [](const char16_t* blob) {
    return shown(Vdl_parse::newOverridesFromBlobText(U_val::newText(blob)));
  };
  CHECK(overrides(u"{W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0=}") == "[[e2 launchSpeed 30.0]]");
  // Text that is no array, Base64 that does not decode, and no blob at all
  // give no overrides.
  CHECK(overrides(u"{e2EgMX0=}") == "undefined");
  CHECK(overrides(u"{W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0}") == "undefined");
  CHECK(overrides(u"{!!!!}") == "undefined");
  CHECK(overrides(u"{}") == "undefined");
  CHECK(shown(Vdl_parse::newOverridesFromBlobText(U_val())) == "undefined");
}
