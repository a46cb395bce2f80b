// KML, the document format of every window, dialog, menu and printed page: a
// nested array [tag [attribute value]... child...] whose texts are text
// nodes. This header holds the element tags and the attributes each accepts,
// the predicates on KML values, the default document of a plain text, and the
// single-line text functions. The conversions between KML values and node
// trees are K_domApi's (k_kml_build.cpp).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

// One of the 17 element tags (##text and head are not).
bool isElementTag(const U_symbol* tag);
// The attributes every tag (##text included) accepts, "data-" names, and the
// tag's own list.
bool isKnownAttribute(const U_symbol* tag, const U_symbol* name);
bool isEventHandlerAttribute(const U_symbol* name);
// Attributes whose change rebuilds structure: capture, data and id on any
// tag, and an input's value and text selection.
bool isStructureAttribute(const U_symbol* tag, const U_symbol* name);
// An array whose element 0 is the symbol kml.
bool isKmlDocument(const U_val& value);
// An array whose element 0 is an element tag, or whose element 0 is such an
// array.
bool isKmlValue(const U_val& value);

// A new document of the text: with the table flag a text that looks like a
// table (two lines or more, at least half of them with more than one CSV
// field) becomes one table whose first row is of header cells; otherwise one
// paragraph per line. Never fails.
U_val newDefaultKml(const char16_t* text, bool table);

// A new 0-terminated text (delete[]) of at most the first count code points
// of the text, tab and line feed made spaces; a surrogate pair stays whole.
char16_t* textPrefixAsSingleLine(const char16_t* text, uint32_t count);
// At most count code points and no tab or line feed.
bool fitsAsSingleLine(const char16_t* text, uint32_t count);

// The capability (kmlApi) of an object whose content can be shown or printed
// as a document: its KML value, or anything else when it has none.
class K_kmlApi {
 public:
  virtual U_val kml() = 0;
  virtual ~K_kmlApi() = default;
};
