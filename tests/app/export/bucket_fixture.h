// A manager over the real firing-system catalogue, a show of the rows a
// test makes, and the parts they name: what the bucket, consolidation and
// exporter tests build their rows in.
#pragma once

#include <memory>
#include <string>

#include "app/export/vey_export_catalogue_source.h"
#include "app/export/vey_exporter.h"
#include "export_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

struct BucketFixture {
  TestPlatform platform;
  Vey_exporter manager{&platform, std::make_unique<Vey_catalogueExportSource>()};
  FakeShow show;

  // A part of the show's parts map (a new one, or the one of that number).
  U_map* part(const char16_t* number, int32_t internalDelay = 0, const char16_t* description = nullptr) {
    U_val record = U_val::newMap();
    record.setAtKey(S::internalDelay.get(), U_val(internalDelay));
    if (description) record.setAtKey(S::description.get(), U_val::newText(description));
    show.parts.setAtKey(U::internSymbol(number), record);
    return record.getMapZ();
  }
  // A script row, also put into the show's rows (its time text "t=<ms>").
  U_map* row(int sid, int32_t actionTime, const char16_t* moduleType, const char16_t* rail, const char16_t* pin,
             const char16_t* partNumber) {
    U_val r = newRow(spec(sid).at(actionTime).type(moduleType).rail(rail).pin(pin).part(partNumber));
    show.rows.push(r);
    return r.getMapZ();
  }
  U_array* rows() { return show.rows.getArrayZ(); }
  U_map* parts() { return show.parts.getMapZ(); }
};

inline U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }
