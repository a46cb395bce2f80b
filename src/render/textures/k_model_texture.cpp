// Loading texture files through the image library.
#include "render/textures/k_model_texture.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_platform_api.h"
#include "k/util/k_log_printf.h"
#include "render/textures/k_image_header.h"
#include "u/base/u_log.h"
#include "u/value/u_val.h"

namespace {

// Loads a texture file and returns its pixels as RGBA, scaled to fit a side limit.
// loadModelTexture owns the file bytes and the library's image name, and decodeBound works on the
// image bound under that name, so it can return early without freeing either. A failed load yields
// an empty image, not a null pointer. The library keeps errors pending until they are fetched, so
// they are drained between steps to keep an old one from failing a later step.
constexpr int32_t kDefaultLimit = 2048;

// clang-format off
// The image library's names of its error codes from IL_INVALID_ENUM on.
constexpr const char* kIlErrorNames[] = {
    "IL_INVALID_ENUM", "IL_OUT_OF_MEMORY", "IL_FORMAT_NOT_SUPPORTED", "IL_INTERNAL_ERROR", "IL_INVALID_VALUE",
    "IL_ILLEGAL_OPERATION", "IL_ILLEGAL_FILE_VALUE", "IL_INVALID_FILE_HEADER", "IL_INVALID_PARAM",
    "IL_COULD_NOT_OPEN_FILE", "IL_INVALID_EXTENSION", "IL_FILE_ALREADY_EXISTS", "IL_OUT_FORMAT_SAME",
    "IL_STACK_OVERFLOW", "IL_STACK_UNDERFLOW", "IL_INVALID_CONVERSION", "IL_BAD_DIMENSIONS", "IL_FILE_READ_ERROR",
};
// clang-format on

void drainIlErrors() {
  // The bound of 64 ends the loop even if the library keeps reporting an error.
  for (int i = 0; i < 64 && ilGetError() != IL_NO_ERROR; ++i) {}
}

// Logs the pending error, if any, and drops the rest: true when there was one.
bool ilFailed() {
  ILenum error = ilGetError();
  if (error == IL_NO_ERROR) return false;
  // The table index is the distance from IL_INVALID_ENUM, so IL_OUT_OF_MEMORY gives 1; codes
  // outside the table's range are logged as a number only.
  if (error >= IL_INVALID_ENUM && error <= IL_FILE_READ_ERROR)
    K_LOG_PRINTF("il error: 0x%x %s", error, kIlErrorNames[error - IL_INVALID_ENUM]);
  else K_LOG_PRINTF("il error: 0x%x", error);
  drainIlErrors();
  return true;
}

// The smallest power of two not below the side, or the limit when that power
// is not below it.
int32_t textureSide(int32_t side, int32_t limit) {
  // With a limit of 2048, a side of 600 becomes 1024, and 3000 reaches 4096 and is cut to 2048.
  // The limit is returned as it is, so the result is a power of two only if the limit is one. 64
  // bits let the doubling pass the int32_t range.
  int64_t power = 1;
  while (power < side) power *= 2;
  return power >= limit ? limit : int32_t(power);
}

ILenum ilTypeOf(K_imageHeaderFormat format) {
  switch (format) {
    case K_imageHeaderFormat::png: return IL_PNG;
    case K_imageHeaderFormat::jpeg: return IL_JPG;
    case K_imageHeaderFormat::bmp: return IL_BMP;
    case K_imageHeaderFormat::psd: return IL_PSD;
    case K_imageHeaderFormat::tga: return IL_TGA;
    default: return IL_TYPE_UNKNOWN;
  }
}

void logFailed(const char16_t* path) { U_LOG(u"failed to load texture: ~p", U_val(path)); }

// Decodes, scales and copies the bound image; an empty image on failure.
std::shared_ptr<ModelTextureImage> decodeBound(const uint8_t* bytes, uint32_t length, const char16_t* path,
                                               int32_t limit, double start) {
  auto empty = std::make_shared<ModelTextureImage>();
  // The library's own detection matters only for TGA; errors it leaves behind are dropped next, so
  // they cannot fail the load.
  K_imageHeader header = readImageHeader(bytes, length, ilDetermineTypeL(bytes, length) == IL_TGA);
  drainIlErrors();
  if (header.format == K_imageHeaderFormat::unknown) {
    logFailed(path);
    return empty;
  }
  // This must come before ilLoadL, which allocates room for the decoded pixels.
  if (!K_pixmap::sizeAllowed(header.width, header.height)) {
    K_LOG_PRINTF("texture refused: its header declares [ %lld x %lld ] pixels: %s",
                 static_cast<long long>(header.width), static_cast<long long>(header.height),
                 U_val(path).toStdString().c_str());
    return empty;
  }
  // The library keeps the image bottom row first.
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
  if (ilFailed()) return empty;
  // Naming the type makes the library use the decoder for the format whose header was checked,
  // instead of detecting one again.
  if (!ilLoadL(ilTypeOf(header.format), bytes, length)) {
    logFailed(path);
    drainIlErrors();
    return empty;
  }
  if (ilFailed()) return empty;
  int32_t width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
  int32_t depth = ilGetInteger(IL_IMAGE_DEPTH);
  if (ilFailed()) return empty;
  // What was decoded must be what the header declared room for.
  if (!K_pixmap::sizeAllowed(width, height) || depth != 1) {
    logFailed(path);
    return empty;
  }
  // Each side is rounded by itself, so the proportions can change: 600 x 400 becomes 1024 x 512
  // under a limit of 2048.
  int32_t targetWidth = textureSide(width, limit), targetHeight = textureSide(height, limit);
  if (targetWidth != width || targetHeight != height) {
    // The filter is library state that iluScale reads, so it has to be set first.
    iluImageParameter(ILU_FILTER, ILU_SCALE_LANCZOS3);
    if (ilFailed()) return empty;
    iluScale(ILuint(targetWidth), ILuint(targetHeight), ILuint(depth));
    if (ilFailed()) return empty;
  }
  auto image = std::make_shared<ModelTextureImage>();
  // Four bytes per pixel; ilCopyPixels converts to RGBA whatever layout was decoded, and writes
  // exactly this many bytes.
  image->rgba.assign(size_t(targetWidth) * size_t(targetHeight) * 4, 0);
  ilCopyPixels(0, 0, 0, ILuint(targetWidth), ILuint(targetHeight), 1, IL_RGBA, IL_UNSIGNED_BYTE, image->rgba.data());
  if (ilFailed()) return empty;
  image->width = targetWidth;
  image->height = targetHeight;
  K_LOG_PRINTF("loaded image %.2fms [ %4d x %4d ] -> [ %4d x %4d ] %s", (U::nowSeconds() - start) * 1000.0, width,
               height, targetWidth, targetHeight, U_val(path).toStdString().c_str());
  return image;
}

}  // namespace

std::shared_ptr<ModelTextureImage> loadModelTexture(K_platformApi* platform, const char16_t* path, int32_t limit) {
  double start = U::nowSeconds();
  if (limit == -1) limit = kDefaultLimit;
  initImageCodecs();
  drainIlErrors();
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // A null path skips the read, leaving bytes null, which delete[] accepts; an empty file counts
  // as a failure.
  if (!path || platform->newReadBinaryFile(&bytes, &length, path) != Ok || length == 0) {
    delete[] bytes;
    logFailed(path ? path : u"");
    return std::make_shared<ModelTextureImage>();
  }
  ILuint name = 0;
  ilGenImages(1, &name);
  std::shared_ptr<ModelTextureImage> image;
  if (ilFailed()) {
    image = std::make_shared<ModelTextureImage>();
  } else {
    // The library's load, scale and copy calls act on the bound image, so this comes before
    // decodeBound.
    ilBindImage(name);
    image = ilFailed() ? std::make_shared<ModelTextureImage>() : decodeBound(bytes, length, path, limit, start);
    ilDeleteImages(1, &name);
    // Called only to log and clear an error from the deletion; the image already obtained is still
    // returned.
    ilFailed();
  }
  delete[] bytes;
  return image;
}
