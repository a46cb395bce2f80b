// The views' image tables, read from their compiled-in texts on first use.
#include "app/views/vey_view_images.h"

#include <map>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap_loader.h"
#include "k/platform/k_pathname.h"
#include "u/base/u_base.h"
#include "u/text/u_reader.h"
#include "u/value/u_val.h"

namespace {

// Three compiled-in texts become tables, each parsed once on first use and kept in a
// function-local static for the rest of the run. The image tables keep their row order, so a row
// number is also a vector index, and a malformed table panics instead of being returned. The key
// table becomes a map from file stem to colour; keyColour looks names up through stemOf, so the
// sizes and the pressed look of a button share one entry. setUpLoader uses no colours: it passes a
// table's names and flags to a loader as parallel arrays.
constexpr char16_t kDesignViewImagesText[] =
#include "app/views/design_view_images.inc"
    ;
constexpr char16_t kTimelineIconsText[] =
#include "app/views/timeline_icons.inc"
    ;
constexpr char16_t kViewImageKeysText[] =
#include "app/views/view_image_keys.inc"
    ;

// The rows [index "file" flags] of a table, which must run 0 to count - 1.
std::vector<Vey_viewImage> readImageTable(const char16_t* text, uint32_t count) {
  U_val table = U::read(text);
  U_array* rows = table.isArray() ? table.getArrayZ() : nullptr;
  if (!rows || rows->length() != count) U_PANIC(u"a view image table does not hold ~p rows", int(count));
  std::vector<Vey_viewImage> out;
  for (uint32_t i = 0; i < count; ++i) {
    U_val row = rows->valAtIndex(i);
    // Both start at -1, which the check below rejects, so a cell that leaves its variable unset
    // cannot pass for a valid 0.
    int index = -1, flags = -1;
    row.at(U_val(0)).intPermissive(&index);
    row.at(U_val(2)).intPermissive(&flags);
    const char16_t* file = row.at(U_val(1)).getWcsPermissive();
    // The stored index must equal the row's place, as callers find images by position: a row 3
    // that says 4 panics.
    if (index != int(i) || flags < 0 || !file || !*file) U_PANIC(u"row ~p of a view image table is wrong", int(i));
    out.push_back({file, uint32_t(flags)});
  }
  return out;
}

const std::map<std::u16string, uint32_t>& keyColours() {
  static const std::map<std::u16string, uint32_t> colours = [] {
    std::map<std::u16string, uint32_t> out;
    U_val table = U::read(kViewImageKeysText);
    U_array* rows = table.isArray() ? table.getArrayZ() : nullptr;
    if (!rows) U_PANIC(u"the view image key table does not read");
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_val row = rows->valAtIndex(i);
      uint32_t colour = 0;
      const char16_t* stem = row.at(U_val(0)).getWcsPermissive();
      if (!stem || argbFromHexText(&colour, row.at(U_val(2)).getWcsPermissive()) != Ok)
        U_PANIC(u"row ~p of the view image key table is wrong", int(i));
      // The top byte is forced to FF, so the text 55A0C8 is stored as 0xFF55A0C8. When a stem
      // occurs twice, the later row wins.
      out[stem] = colour | 0xFF000000u;
    }
    return out;
  }();
  return colours;
}

bool startsWith(const std::u16string& text, const std::u16string& head) {
  return text.compare(0, head.size(), head) == 0;
}

bool endsWith(const std::u16string& text, const std::u16string& tail) {
  // The size test must come first: with a shorter text the subtraction would wrap and compare
  // would throw.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

const std::vector<Vey_viewImage>& Vey_viewImages::designViewImages() {
  static const std::vector<Vey_viewImage> table = readImageTable(kDesignViewImagesText, kDesignViewImageCount);
  return table;
}

const std::vector<Vey_viewImage>& Vey_viewImages::timelineIcons() {
  static const std::vector<Vey_viewImage> table = readImageTable(kTimelineIconsText, kTimelineIconCount);
  return table;
}

std::u16string Vey_viewImages::stemOf(const std::u16string& file) {
  std::u16string stem = file.substr(0, file.find_last_of(u'.'));
  // Each prefix is tried once, in this order. "large_play_down.png" first loses its extension,
  // then "large_", then "_down" below, and ends as "play".
  for (const char16_t* head : {u"large_", u"small_", u"tiny_"})
    if (startsWith(stem, head)) stem.erase(0, std::char_traits<char16_t>::length(head));
  if (endsWith(stem, u"_down")) stem.erase(stem.size() - 5);
  return stem;
}

bool Vey_viewImages::isDownLook(const std::u16string& file) {
  return endsWith(file.substr(0, file.find_last_of(u'.')), u"_down");
}

int Vey_viewImages::keyColour(const std::u16string& file, uint32_t* out) {
  auto it = keyColours().find(stemOf(file));
  if (it == keyColours().end() || !out) return 1;
  *out = it->second;
  return Ok;
}

int Vey_viewImages::setUpLoader(K_pixmapLoader* loader, K_platformApi* platform,
                                const std::vector<Vey_viewImage>& table, const char16_t* folder) {
  if (!loader || !platform) return 1;
  std::u16string directory;
  if (folder) {
    directory = folder;
  } else {
    char16_t* textures = K_pathname::newAppRelativePathname(*platform, u"textures");
    directory = textures ? textures : u"";
    // The pathname is a new[] buffer owned here, freed once its text is in directory.
    delete[] textures;
  }
  // These are pointers into the table's own strings, so the table must stay unchanged while they
  // are in use.
  std::vector<const char16_t*> names;
  std::vector<uint32_t> flags;
  for (const Vey_viewImage& image : table) {
    names.push_back(image.file.c_str());
    flags.push_back(image.flags);
  }
  if (loader->setPlatform(platform) != Ok || loader->setDirectory(directory.c_str()) != Ok ||
      loader->setFilenames(names.data(), uint32_t(names.size())) != Ok ||
      loader->setFlags(flags.data(), uint32_t(flags.size())) != Ok)
    return 1;
  return Ok;
}
