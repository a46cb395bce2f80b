// The tables of the views' images: the 53 images of the 3D view (sky,
// crosshair shadow, ground, the position marker and the overlay buttons) and
// the timeline's 24 button icons, each a file in the application folder's
// textures/ with its pixmap-loader flags, and the key colour each button and
// icon is drawn in. The tables are the data files of src/app/views/data,
// compiled in; scripts/gen_view_images.py draws the images from the same
// files. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class K_pixmapLoader;
class K_platformApi;

struct Vey_viewImage {
  std::u16string file;  // relative to textures/
  uint32_t flags;       // the pixmap loader's per-image flags
};

class Vey_viewImages {
 public:
  static constexpr uint32_t kDesignViewImageCount = 53;
  static constexpr uint32_t kTimelineIconCount = 24;
  // Offset of a button's large look in the 3D view's table.
  static constexpr uint32_t kLargeLookOffset = 24;

  static const std::vector<Vey_viewImage>& designViewImages();
  static const std::vector<Vey_viewImage>& timelineIcons();

  // The stem of an image's file name: without "large_", "small_" or
  // "tiny_" in front, "_down" and the extension at the end.
  static std::u16string stemOf(const std::u16string& file);
  // Whether the file is the pressed ("_down") look of its button.
  static bool isDownLook(const std::u16string& file);
  // The key colour (0xFFRRGGBB) of the file's stem; 1 for a file that is no
  // button or icon.
  static int keyColour(const std::u16string& file, uint32_t* out);

  // Gives the loader the platform, the folder (the application folder's
  // textures/ when null), the table's names and its flags. 1 when the
  // loader refuses them (it is loaded already) or the folder is too long.
  static int setUpLoader(K_pixmapLoader* loader, K_platformApi* platform, const std::vector<Vey_viewImage>& table,
                         const char16_t* folder = nullptr);
};
