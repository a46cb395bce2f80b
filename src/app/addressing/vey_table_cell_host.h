// Vey_tableCellHost: what the table cells, their formatters and the rack
// summaries ask of the application: translated texts and the icons of
// effects. The application object (Vey_app) is one.
#pragma once

#include "u/value/u_intern.h"
#include "u/value/u_val.h"

class Vey_tableCellHost {
 public:
  // The name the application answers this interface by (queryInterface).
  static U_symbol* interfaceName() {
    static U_symbol* const name = U::internSymbol(u"tableCellHostApi");
    return name;
  }
  // New text: the text translated through the application's language table
  // when it begins with "||" (the marker stripped without a table); other
  // texts copied.
  virtual U_array* newLocalized(const char16_t* text) = 0;

  // The path of the effect's cached icon under "temp/icon_cache/", the same
  // for equal inputs: the description, its size in metres, duration in
  // seconds and height in metres (each -1 when unknown), internal delay in
  // seconds and variant (-1 none).
  virtual U_val effectIconPath(U_symbol* description, double sizeMeters, double durationSeconds, double heightMeters,
                               double internalDelaySeconds, int variant) = 0;
  // The icon of that path is being displayed: the first time, a request to
  // render it is queued.
  virtual void notifyDisplayingIcon(const U_val& iconPath, U_symbol* description, double sizeMeters,
                                    double durationSeconds, double heightMeters, double internalDelaySeconds,
                                    int variant) = 0;
  // The icon of that path is wanted at once (a print takes the icons as
  // they are): a missing file is rendered now when `render` is set and the
  // application can render icons. Ok when the file is there afterwards,
  // else 1 (the icon prints blank).
  virtual int renderEffectIconNow(const U_val& iconPath, U_symbol* description, double sizeMeters,
                                  double durationSeconds, double heightMeters, double internalDelaySeconds, int variant,
                                  bool render) {
    (void)iconPath, (void)description, (void)sizeMeters, (void)durationSeconds, (void)heightMeters,
        (void)internalDelaySeconds, (void)variant, (void)render;
    return 1;
  }

  virtual ~Vey_tableCellHost() = default;
};
