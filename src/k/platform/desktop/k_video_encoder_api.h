// K_videoEncoderApi: the movie writer as the render jobs reach it, RGB frames
// in and a finished movie file out, without knowing which library encodes.
// The desktop platform's writer (K_videoEncoder) is the one there is; it
// fills the maker when the program loads. Without a maker no movie starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "u/value/u_val.h"

class K_videoEncoderApi {
 public:
  // Ok with *out set to an encoder whose file is open with its header
  // written; 1 with *out empty and no movie file left behind. The paths are
  // texts; an undefined sound path makes a movie without sound.
  using Maker = std::function<int(std::shared_ptr<K_videoEncoderApi>* out, const U_val& outputPath, int fps,
                                  int videoBitRate, int audioBitRate, int width, int height, const U_val& soundPath)>;

  virtual ~K_videoEncoderApi() = default;

  // One frame of width x height pixels, 3 bytes each (red, green, blue), rows
  // top first, packed. Ok, or 1 when the writer has failed or is closed.
  virtual int addFrame(const uint8_t* rgb) = 0;
  // The same frame as GL reads a picture back: 4 bytes a pixel (red, green,
  // blue, and a fourth left out), rows bottom first, packed. The conversion
  // to the encoder's pixels turns it upright as it reads it, so the picture
  // encoded is addFrame's of the same pixels, byte for byte.
  virtual int addReadBackFrame(const uint8_t* rgba) = 0;
  // Ok, or 1 when the file could not be completed (it is removed then).
  virtual int finish() = 0;
  // Frees everything and removes an unfinished file. Safe to call again.
  virtual void close() = 0;
  virtual double soundSecondsWritten() const = 0;
  virtual bool failed() const = 0;

  // The installed maker; empty until a platform library fills it.
  static Maker& maker();
  // Through the maker: 1 with *out empty when there is none.
  static int create(std::shared_ptr<K_videoEncoderApi>* out, const U_val& outputPath, int fps, int videoBitRate,
                    int audioBitRate, int width, int height, const U_val& soundPath);
};
