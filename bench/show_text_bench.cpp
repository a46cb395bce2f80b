// Times the show tables text of a large show: 10,000 events at 200
// positions with 500 parts and 400 racks, in a show of the show tests'
// recording application. Writes its tables text (the copies joined and
// encoded as the show file holds them), then reads the text into a new
// show (decoded, split and loaded); prints the bytes and the wall time of
// the best of RUNS runs (default 5) of each.
//   corvel_show_text_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_rows.h"
#include "k/files/k_file.h"
#include "show_doubles.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The smaller counts also serve as moduli below, which keeps every reference in an event or rack
// row pointing to a part and position that exist. kEvents is also the count main expects to read
// back.
constexpr int kEvents = 10000, kPositions = 200, kParts = 500, kRacks = 400;

// Ends the program on failure, because times taken on a partly filled show would mean nothing.
void addRows(ShowFixture& f, int kind, const U_val& rows) {
  if (f.store(kind)->addRows(nullptr, rows.getArrayZ()) != Ok) {
    std::fprintf(stderr, "could not add the rows of table %d\n", kind);
    std::exit(1);
  }
}

// Collects the rows of all four tables first, then adds positions and parts ahead of the racks and
// events that refer to them. None of this is timed.
void fill(ShowFixture& f) {
  U_val positions = U_val::newArray(), parts = U_val::newArray(), racks = U_val::newArray(), events = U_val::newArray();
  for (int i = 0; i < kPositions; ++i)
    positions.getArrayZ()->push(rowMap({{S::position.get(), U_val(numbered(u"Pos", i))},
                                        {S::coordinates.get(), point(i * 2.5, 0.0, -i * 1.5)},
                                        {S::angle.get(), point(0.0, 15.0, 0.0)},
                                        {S::positionNotes.get(), U_val::newText(u"front line")}}));
  for (int i = 0; i < kParts; ++i)
    parts.getArrayZ()->push(rowMap({{S::partNumber.get(), U_val(numbered(u"PN-", i))},
                                    {S::description.get(), U_val::newText(u"3\" red peony with gold tail")},
                                    {S::duration.get(), U_val(2500 + i)},
                                    {S::height.get(), U_val(120.0)},
                                    {S::numDevices.get(), U_val(1 + i % 5)},
                                    {S::stdPrice.get(), U_val(12.5)}}));
  // With 400 racks over 200 positions, each position gets two: rows 50 and 250 share a position
  // but have different parts.
  for (int i = 0; i < kRacks; ++i)
    racks.getArrayZ()->push(rowMap({{S::position.get(), U_val(numbered(u"Pos", i % kPositions))},
                                    {S::rack.get(), U_val(i + 1)},
                                    {S::partNumber.get(), U_val(numbered(u"PN-", i % kParts))},
                                    {S::coordinates.get(), point(i * 0.5, 0.0, 1.0)}}));
  // Events are 100 apart in time, with 32 pins to a rail. Event 40 has action time 5000, rail 2
  // and pin 9; the last event is on rail 313.
  for (int i = 0; i < kEvents; ++i)
    events.getArrayZ()->push(rowMap({{S::actionTime.get(), U_val(1000 + i * 100)},
                                     {S::partNumber.get(), U_val(numbered(u"PN-", i % kParts))},
                                     {S::position.get(), U_val(numbered(u"Pos", i % kPositions))},
                                     {S::duration.get(), U_val(2500)},
                                     {S::pan.get(), U_val(double(i % 90))},
                                     {S::railAddress.get(), U_val(1 + i / 32)},
                                     {S::pinAddress.get(), U_val(1 + i % 32)},
                                     {S::scriptNotes.get(), U_val::newText(u"cue")}}));
  addRows(f, Vey_tables::KindPositions, positions);
  addRows(f, Vey_tables::KindParts, parts);
  addRows(f, Vey_tables::KindLayout, racks);
  addRows(f, Vey_tables::KindScript, events);
}

// Works in two steps: the show gives its tables as rows, then newCsvBytes encodes them into a
// buffer that the caller has to free. The second step runs only if the first answered Ok, so csv
// holds the rows by the time it is read.
std::string writeText(ShowFixture& f) {
  U_val csv;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (f.show->tables().showTablesCsv(&csv, true, true, nullptr) != Ok ||
      K_file::newCsvBytes(&bytes, &length, csv.getArrayZ(), S::txt.get(), 1, false, 3, false, u'?') != Ok) {
    std::fprintf(stderr, "the tables text did not write\n");
    std::exit(1);
  }
  // Built with the explicit length, since the buffer is not treated as zero-terminated. This copy
  // is part of the measured write time.
  std::string out(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  return out;
}

// Reverses writeText: decodes the bytes, splits the text at the tabs and loads the rows into the
// fixture, which should be a new one. Returns the number of script rows, which main compares with
// the number written.
uint32_t readText(ShowFixture& f, const std::string& bytes) {
  char16_t* text = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                           0, nullptr, nullptr, nullptr);
  // A decode that gives no text becomes an empty table, and delete[] accepts the null. The text is
  // freed before the rows are loaded, so the rows must not point into it.
  U_array* rows = K_file::newCsvFromText(text ? text : u"", K_file::CsvTab, false);
  delete[] text;
  if (f.show->tables().loadShowTablesCsv(rows) != Ok) std::exit(1);
  // The rows came from a "new" function and belong to this one, so they are released once the load
  // is done.
  U_array::release(rows);
  U_array* events = f.store(Vey_tables::KindScript)->rows();
  // A missing row list counts as no events, which turns into a failing exit code.
  return events ? events->length() : 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  ShowFixture show;
  fill(show);
  double bestWrite = 1e9, bestRead = 1e9;
  std::string text;
  uint32_t events = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    text = writeText(show);
    bestWrite = std::min(bestWrite, secondsSince(start));
    // Each read gets an empty show, built before the clock is restarted so that its setup is not
    // counted. Its destruction at the end of the pass falls outside both times.
    auto copy = std::make_unique<ShowFixture>();
    start = std::chrono::steady_clock::now();
    events = readText(*copy, text);
    bestRead = std::min(bestRead, secondsSince(start));
  }
  std::printf("tables text: %zu bytes, %u events read back\n", text.size(), events);
  std::printf("write: %.3f s, read: %.3f s (best of %d)\n", bestWrite, bestRead, runs);
  // The exit code tells whether the last run read back every event; the times do not affect it.
  return events == uint32_t(kEvents) ? 0 : 1;
}
