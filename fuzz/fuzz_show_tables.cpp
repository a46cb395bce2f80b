// libFuzzer target for the show tables text: the input is the bytes of a
// show file's show_tables.txt, decoded by mark and content, split at tabs
// with quotes kept, and loaded into a new show of the show tests'
// recording application. Loading never fails; and a show that loaded
// anything must write its tables text, read it into a second show and
// write the same text again. Making a show costs far more than a load, so
// the two shows are made once and emptied of every row before each input,
// as a new show has none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "k/files/k_file.h"
#include "show_doubles.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

std::string bytesOf(ShowFixture& f) {
  U_val csv;
  if (f.show->tables().showTablesCsv(&csv, true, true, nullptr) != Ok) {
    std::fprintf(stderr, "a loaded show did not write its tables text\n");
    std::abort();
  }
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (K_file::newCsvBytes(&bytes, &length, csv.getArrayZ(), S::txt.get(), 1, false, 3, false, u'?') != Ok) {
    std::fprintf(stderr, "the tables text did not encode\n");
    std::abort();
  }
  std::string out(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  return out;
}

void empty(ShowFixture& f) {
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    K_rowStoreApi* store = f.store(kind);
    U_array* rows = store->rows();
    if (rows && rows->length()) {
      U_array* all = rows->newClone();
      store->removeRows(all);
      U_array::release(all);
    }
    if (store->rows() && store->rows()->length()) {
      std::fprintf(stderr, "the rows of table %d could not be removed\n", kind);
      std::abort();
    }
    store->clearUndoStack();
  }
  f.app.log.clear();
}

int load(ShowFixture& f, const uint8_t* data, size_t size) {
  empty(f);
  char16_t* text = U_string::newInternalWcsFromEncodedText(data, size, 0, nullptr, nullptr, nullptr);
  U_array* rows = K_file::newCsvFromText(text ? text : u"", K_file::CsvTab, false);
  delete[] text;
  int status = f.show->tables().loadShowTablesCsv(rows);
  U_array::release(rows);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ShowFixture* first = new ShowFixture();
  static ShowFixture* second = new ShowFixture();
  if (load(*first, data, size) != Ok) std::abort();
  const std::string written = bytesOf(*first);
  if (load(*second, reinterpret_cast<const uint8_t*>(written.data()), written.size()) != Ok) std::abort();
  const std::string again = bytesOf(*second);
  if (again != written) {
    std::fprintf(stderr, "round trip differs:\n--- first\n%s\n--- second\n%s\n", written.c_str(), again.c_str());
    std::abort();
  }
  // Emptied again, so that what the input leaves behind counts as a leak.
  empty(*first);
  empty(*second);
  return 0;
}
