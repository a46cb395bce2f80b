// The movie writer over FFmpeg: set-up, frames, sound, draining and closing.
#include "k/win32/k_video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

#include "os/os_files.h"
#include "os/os_io.h"
#include "os/os_lock.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

std::string errorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

std::string utf8Path(const U_val& path) {
  const char16_t* wcs = path.getWcsPermissive();
  return wcs ? U_string::toUtf8String(wcs) : std::string();
}

// True when the WAV's data chunk claims more bytes than the file holds. A
// size of 0 or 0xFFFFFFFF is a recording that never learnt its length.
bool wavIsCutShort(const std::string& path) {
  AVIOContext* io = nullptr;
  if (avio_open(&io, path.c_str(), AVIO_FLAG_READ) < 0) return false;
  const int64_t fileSize = avio_size(io);
  bool cut = false;
  if (fileSize > 12 && avio_skip(io, 12) == 12) {
    for (int chunk = 0; chunk < 64 && !avio_feof(io); ++chunk) {
      const uint32_t id = avio_rl32(io);
      const int64_t size = avio_rl32(io);
      if (avio_feof(io)) break;
      if (id == MKTAG('d', 'a', 't', 'a')) {
        cut = size != 0 && size != 0xFFFFFFFF && avio_tell(io) + size > fileSize;
        break;
      }
      if (avio_skip(io, size + (size & 1)) < 0) break;
    }
  }
  avio_closep(&io);
  return cut;
}

}  // namespace

int K_videoEncoder::create(std::shared_ptr<K_videoEncoder>* out, const U_val& outputPath, int fps, int videoBitRate,
                           int audioBitRate, int width, int height, const U_val& soundPath) {
  out->reset();
  std::shared_ptr<K_videoEncoder> encoder(new K_videoEncoder());
  if (encoder->setUp(outputPath, fps, videoBitRate, audioBitRate, width, height, soundPath) != 0) {
    encoder->close();
    return 1;
  }
  *out = std::move(encoder);
  return 0;
}

namespace {

// Filled before main, so that the movie jobs of every program linking the
// desktop platform find it.
const bool kMakerInstalled = [] {
  K_videoEncoderApi::maker() = [](std::shared_ptr<K_videoEncoderApi>* out, const U_val& outputPath, int fps,
                                  int videoBitRate, int audioBitRate, int width, int height, const U_val& soundPath) {
    std::shared_ptr<K_videoEncoder> encoder;
    const int status =
        K_videoEncoder::create(&encoder, outputPath, fps, videoBitRate, audioBitRate, width, height, soundPath);
    *out = std::move(encoder);
    return status;
  };
  return true;
}();

}  // namespace

K_videoEncoder::~K_videoEncoder() { close(); }

int K_videoEncoder::fail(const char* step, int code) {
  std::string reason = code < 0 ? errorText(code) : std::string("refused");
  U_LOG(u"K_videoEncoder: ~p failed: ~p (path ~p)", U_val::newTextFromUtf8(step),
        U_val::newTextFromUtf8(reason.c_str()), U_val::newTextFromUtf8(path_.c_str()));
  failed_ = true;
  // close removes the unfinished file: nobody is left with half a movie that
  // players refuse, and a movie of that name from before stays as it was.
  close();
  return 1;
}

int K_videoEncoder::setUp(const U_val& outputPath, int fps, int videoBitRate, int audioBitRate, int width, int height,
                          const U_val& soundPath) {
  U_LOG(u"K_videoEncoder() width ~p height ~p fps ~p video_bitrate ~p audio_bitrate ~p path ~p audio_path ~p", width,
        height, fps, videoBitRate, audioBitRate, outputPath, soundPath);
  hasSound_ = soundPath.isDefined();
  width_ = width;
  height_ = height;
  path_ = utf8Path(outputPath);
  if (path_.empty()) return fail("the output path", 0);
  if (width <= 0 || height <= 0 || (width & 1) || (height & 1) || width > kMaxWidth || height > kMaxHeight) {
    return fail("the frame size (even, at most 3840 x 2160)", 0);
  }
  if (fps <= 0 || videoBitRate <= 0 || (hasSound_ && audioBitRate <= 0)) return fail("the rates", 0);

  const AVOutputFormat* format = av_guess_format(nullptr, path_.c_str(), nullptr);
  if (!format) return fail("the container from the file name", 0);
  int n = avformat_alloc_output_context2(&output_, format, nullptr, path_.c_str());
  if (n < 0 || !output_) return fail("avformat_alloc_output_context2", n);
  if (addVideoStream(fps, videoBitRate) != 0) return 1;

  sws_ = sws_getContext(width, height, AV_PIX_FMT_RGB24, video_.codec->width, video_.codec->height,
                        video_.codec->pix_fmt, 0, nullptr, nullptr, nullptr);
  if (!sws_) return fail("sws_getContext", 0);

  if (hasSound_) {
    soundPath_ = utf8Path(soundPath);
    if (soundPath_.empty()) return fail("the sound path", 0);
    if (openSoundInput(soundPath_) != 0) return 1;
    if (addAudioStream(audioBitRate) != 0) return 1;
  }
  return openOutputFile();
}

int K_videoEncoder::addVideoStream(int fps, int bitRate) {
  const AVOutputFormat* format = output_->oformat;
  if (format->video_codec == AV_CODEC_ID_NONE) return fail("the container's video encoder", 0);
  const AVCodec* codec = avcodec_find_encoder(format->video_codec);
  if (!codec) return fail("avcodec_find_encoder (video)", 0);
  video_.stream = avformat_new_stream(output_, nullptr);
  if (!video_.stream) return fail("avformat_new_stream (video)", 0);
  video_.codec = avcodec_alloc_context3(codec);
  if (!video_.codec) return fail("avcodec_alloc_context3 (video)", 0);
  video_.stream->time_base = AVRational{1, fps};
  AVCodecContext* c = video_.codec;
  c->bit_rate = bitRate;
  c->width = width_;
  c->height = height_;
  c->time_base = video_.stream->time_base;
  c->framerate = AVRational{fps, 1};
  c->gop_size = 12;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  if (c->codec_id == AV_CODEC_ID_MPEG2VIDEO) c->max_b_frames = 2;
  if (c->codec_id == AV_CODEC_ID_MPEG1VIDEO) c->mb_decision = 2;
  if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Left to itself the H.264 encoder takes a thread and several pictures
  // in flight for every core and half core, and looks 40 pictures ahead:
  // at 720p on 15 cores some 400 MB, more than the renderer's frames. Four
  // threads keep pace with the renderer. Every picture it looks ahead to,
  // and every one held back for B-frames, is kept whole with its
  // quarter-size copies, 6.5 MB at 1080p: without B-frames and without a
  // look-ahead it holds some 56 MB less at 1080p than with three B-frames
  // and a look-ahead of three (and 60 MB less again than with a group of
  // pictures, 12). At the rates a show asks for (25 Mbit/s at 1080p) the
  // busiest seconds of a show of 21 bursts stay at the finest quantiser
  // either way, and their file is 3 % bigger. The threads share each
  // picture in slices rather than taking a picture each: a picture in
  // flight per thread was another 40 MB at 720p (90 MB at 1080p), for the
  // same speed.
  c->thread_count = 4;
  c->max_b_frames = 0;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "rc-lookahead", "0", 0);
  av_dict_set(&options, "x264-params", "sliced-threads=1", 0);
  int n = avcodec_open2(c, codec, &options);
  av_dict_free(&options);
  if (n < 0) return fail("avcodec_open2 (video)", n);
  n = avcodec_parameters_from_context(video_.stream->codecpar, c);
  if (n < 0) return fail("avcodec_parameters_from_context (video)", n);

  video_.frame = av_frame_alloc();
  if (!video_.frame) return fail("av_frame_alloc (video)", 0);
  video_.frame->format = c->pix_fmt;
  video_.frame->width = c->width;
  video_.frame->height = c->height;
  n = av_frame_get_buffer(video_.frame, 32);
  if (n < 0) return fail("av_frame_get_buffer (video)", n);
  return 0;
}

int K_videoEncoder::openSoundInput(const std::string& path) {
  int n = avformat_open_input(&input_, path.c_str(), nullptr, nullptr);
  if (n < 0) return fail("avformat_open_input (sound)", n);
  n = avformat_find_stream_info(input_, nullptr);
  if (n < 0) return fail("avformat_find_stream_info (sound)", n);
  if (input_->nb_streams != 1) return fail("the sound file's stream count (one)", 0);
  AVStream* in = input_->streams[0];
  if (in->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) return fail("the sound file's stream (audio)", 0);
  if (in->codecpar->ch_layout.nb_channels != 2) return fail("the sound file's channels (two)", 0);
  if (in->codecpar->sample_rate <= 0) return fail("the sound file's sample rate", 0);
  // A WAV cut short says in its header how long it should be: refuse it
  // rather than end the movie's sound early without a word.
  if (std::strcmp(input_->iformat->name, "wav") == 0 && wavIsCutShort(path)) {
    return fail("the sound file's length (shorter than its header says)", 0);
  }
  const AVCodec* codec = avcodec_find_decoder(in->codecpar->codec_id);
  if (!codec) return fail("avcodec_find_decoder (sound)", 0);
  decoder_ = avcodec_alloc_context3(codec);
  if (!decoder_) return fail("avcodec_alloc_context3 (sound)", 0);
  n = avcodec_parameters_to_context(decoder_, in->codecpar);
  if (n < 0) return fail("avcodec_parameters_to_context (sound)", n);
  n = avcodec_open2(decoder_, codec, nullptr);
  if (n < 0) return fail("avcodec_open2 (sound decoder)", n);
  decoded_ = av_frame_alloc();
  if (!decoded_) return fail("av_frame_alloc (sound)", 0);
  inputStream_ = 0;
  return 0;
}

int K_videoEncoder::addAudioStream(int bitRate) {
  const AVOutputFormat* format = output_->oformat;
  if (format->audio_codec == AV_CODEC_ID_NONE) return fail("the container's audio encoder", 0);
  const AVCodec* codec = avcodec_find_encoder(format->audio_codec);
  if (!codec) return fail("avcodec_find_encoder (audio)", 0);
  audio_.stream = avformat_new_stream(output_, nullptr);
  if (!audio_.stream) return fail("avformat_new_stream (audio)", 0);
  audio_.codec = avcodec_alloc_context3(codec);
  if (!audio_.codec) return fail("avcodec_alloc_context3 (audio)", 0);
  AVCodecContext* c = audio_.codec;
  int rate = decoder_->sample_rate;
  audio_.stream->time_base = AVRational{1, rate};
  c->bit_rate = bitRate;
  c->sample_rate = rate;
  c->time_base = audio_.stream->time_base;
  // The encoder's own sample format (native AAC takes only float planar),
  // converted to from the sound file's.
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : decoder_->sample_fmt;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  int n = av_channel_layout_copy(&c->ch_layout, &stereo);
  if (n < 0) return fail("av_channel_layout_copy", n);
  c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
  if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  n = avcodec_open2(c, codec, nullptr);
  if (n < 0) return fail("avcodec_open2 (audio)", n);
  n = avcodec_parameters_from_context(audio_.stream->codecpar, c);
  if (n < 0) return fail("avcodec_parameters_from_context (audio)", n);

  n = swr_alloc_set_opts2(&swr_, &c->ch_layout, c->sample_fmt, c->sample_rate, &decoder_->ch_layout,
                          decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr);
  if (n < 0 || !swr_) return fail("swr_alloc_set_opts2", n);
  n = swr_init(swr_);
  if (n < 0) return fail("swr_init", n);
  int frameSize =
      (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0 ? 1024 : c->frame_size;
  fifo_ = av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, frameSize);
  if (!fifo_) return fail("av_audio_fifo_alloc", 0);
  audio_.frame = av_frame_alloc();
  if (!audio_.frame) return fail("av_frame_alloc (audio)", 0);
  audio_.frame->format = c->sample_fmt;
  audio_.frame->sample_rate = c->sample_rate;
  audio_.frame->nb_samples = frameSize;
  n = av_channel_layout_copy(&audio_.frame->ch_layout, &c->ch_layout);
  if (n < 0) return fail("av_channel_layout_copy (frame)", n);
  n = av_frame_get_buffer(audio_.frame, 0);
  if (n < 0) return fail("av_frame_get_buffer (audio)", n);
  return 0;
}

// A program that was killed while it wrote this movie left its unfinished
// file beside it; nobody holds its lock any more, so it goes now. A file
// another run is still writing keeps its lock and stays.
void K_videoEncoder::removeAbandonedParts() {
  const size_t slash = path_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path_.substr(0, slash);
  const std::string prefix = (slash == std::string::npos ? path_ : path_.substr(slash + 1)) + ".";
  const std::string suffix = ".part";
  std::vector<std::string> names;
  if (Os::listFolder(folder, &names) != 0) return;
  for (const std::string& name : names) {
    if (name.size() != prefix.size() + 6 + suffix.size()) continue;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string path = folder + "/" + name;
    const int fd = Os::openLocked(path);
    if (fd < 0) continue;
    U_LOG(u"K_videoEncoder: removing the unfinished movie ~p of an earlier run", U_val::newTextFromUtf8(path.c_str()));
    Os::removeFile(path);
    Os::closeFd(fd);
  }
}

int K_videoEncoder::openOutputFile() {
  av_dump_format(output_, 0, path_.c_str(), 1);
  if (!(output_->oformat->flags & AVFMT_NOFILE)) {
    // The movie is written beside its place under a name of its own and
    // takes the place only when it is complete.
    removeAbandonedParts();
    std::string pattern = path_ + ".XXXXXX.part";
    int fd = -1;
    int error = Os::makeTemporaryFile(&pattern, 5, &fd);
    if (error != 0) return fail("creating the file", AVERROR(error));
    Os::setMode(fd, 0644);
    // The descriptor stays open to hold the lock that tells a later run this
    // movie is still being written.
    Os::lockDescriptor(fd);
    lockFd_ = fd;
    writingPath_ = pattern;
    // The index is moved to the front by reading the file back by this name.
    av_free(output_->url);
    output_->url = av_strdup(writingPath_.c_str());
    if (!output_->url) return fail("av_strdup", AVERROR(ENOMEM));
    int n = avio_open(&output_->pb, writingPath_.c_str(), AVIO_FLAG_WRITE);
    if (n < 0) return fail("avio_open", n);
  }
  AVDictionary* options = nullptr;
  // The index at the front: players start before the whole file has arrived.
  // Containers without the option leave it unused.
  av_dict_set(&options, "movflags", "+faststart", 0);
  int n = avformat_write_header(output_, &options);
  av_dict_free(&options);
  if (n < 0) return fail("avformat_write_header", n);
  headerWritten_ = true;
  return 0;
}

int K_videoEncoder::encode(Stream* s, AVFrame* frame) {
  if (frame) {
    frame->pts = s->nextPts;
    s->nextPts += frame->nb_samples > 0 ? frame->nb_samples : 1;
  }
  int n = avcodec_send_frame(s->codec, frame);
  if (n == AVERROR_EOF) {
    s->finished = true;
    return 0;
  }
  if (n < 0) return fail("avcodec_send_frame", n);
  AVPacket* packet = av_packet_alloc();
  if (!packet) return fail("av_packet_alloc", 0);
  for (;;) {
    n = avcodec_receive_packet(s->codec, packet);
    if (n == AVERROR(EAGAIN)) break;
    if (n == AVERROR_EOF) {
      s->finished = true;
      break;
    }
    if (n < 0) {
      av_packet_free(&packet);
      return fail("avcodec_receive_packet", n);
    }
    if (packet->duration <= 0 && s == &video_) packet->duration = 1;
    // The muxer may have chosen its own stream time base in the header.
    av_packet_rescale_ts(packet, s->codec->time_base, s->stream->time_base);
    packet->stream_index = s->stream->index;
    n = av_interleaved_write_frame(output_, packet);
    if (n < 0) {
      av_packet_free(&packet);
      return fail("av_interleaved_write_frame", n);
    }
  }
  av_packet_free(&packet);
  if (!frame) s->finished = true;
  return 0;
}

// Encodes whole encoder frames from the FIFO; with flush also the rest, as a
// shorter last frame.
int K_videoEncoder::encodeFifo(bool flush) {
  const int frameSize = audio_.frame->nb_samples;
  for (;;) {
    int available = av_audio_fifo_size(fifo_);
    if (available == 0 || (!flush && available < frameSize)) return 0;
    AVFrame* f = av_frame_alloc();
    if (!f) return fail("av_frame_alloc (sound piece)", 0);
    f->format = audio_.codec->sample_fmt;
    f->sample_rate = audio_.codec->sample_rate;
    f->nb_samples = available < frameSize ? available : frameSize;
    int n = av_channel_layout_copy(&f->ch_layout, &audio_.codec->ch_layout);
    if (n >= 0) n = av_frame_get_buffer(f, 0);
    if (n >= 0 && av_audio_fifo_read(fifo_, reinterpret_cast<void**>(f->data), f->nb_samples) != f->nb_samples) {
      n = AVERROR(EIO);
    }
    if (n < 0) {
      av_frame_free(&f);
      return fail("reading the sound FIFO", n);
    }
    n = encode(&audio_, f);
    av_frame_free(&f);
    if (n != 0) return 1;
  }
}

// Reads and decodes sound until at least one encoder frame went out, or the
// sound file ended (then the audio encoder is drained).
int K_videoEncoder::encodeNextSound() {
  const int64_t before = audio_.nextPts;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return fail("av_packet_alloc (sound)", 0);
  int status = 0;
  while (status == 0 && audio_.nextPts == before && !audio_.finished) {
    int n = av_read_frame(input_, packet);
    bool atEnd = n == AVERROR_EOF;
    if (n < 0 && !atEnd) {
      status = fail("av_read_frame (sound)", n);
      break;
    }
    if (!atEnd && packet->stream_index != inputStream_) {
      av_packet_unref(packet);
      continue;
    }
    n = avcodec_send_packet(decoder_, atEnd ? nullptr : packet);
    av_packet_unref(packet);
    if (n < 0 && n != AVERROR_EOF) {
      status = fail("avcodec_send_packet (sound)", n);
      break;
    }
    for (;;) {
      n = avcodec_receive_frame(decoder_, decoded_);
      if (n == AVERROR(EAGAIN) || n == AVERROR_EOF) break;
      if (n < 0) {
        status = fail("avcodec_receive_frame (sound)", n);
        break;
      }
      int outSamples = swr_get_out_samples(swr_, decoded_->nb_samples);
      if (outSamples > 0) {
        uint8_t** planes = nullptr;
        int m = av_samples_alloc_array_and_samples(&planes, nullptr, audio_.codec->ch_layout.nb_channels, outSamples,
                                                   audio_.codec->sample_fmt, 0);
        if (m >= 0) {
          m = swr_convert(swr_, planes, outSamples, const_cast<const uint8_t**>(decoded_->extended_data),
                          decoded_->nb_samples);
        }
        if (m >= 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), m) < m) m = AVERROR(ENOMEM);
        if (planes) av_freep(&planes[0]);
        av_freep(&planes);
        if (m < 0) {
          status = fail("converting the sound", m);
          break;
        }
      }
      av_frame_unref(decoded_);
    }
    if (status != 0) break;
    if (atEnd) {
      // What the resampler still holds, then the short last frame, then the
      // encoder's own delay.
      uint8_t** planes = nullptr;
      int rest = swr_get_out_samples(swr_, 0);
      if (rest > 0 && av_samples_alloc_array_and_samples(&planes, nullptr, audio_.codec->ch_layout.nb_channels, rest,
                                                         audio_.codec->sample_fmt, 0) >= 0) {
        int m = swr_convert(swr_, planes, rest, nullptr, 0);
        if (m > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), m);
      }
      if (planes) av_freep(&planes[0]);
      av_freep(&planes);
      status = encodeFifo(true);
      if (status == 0) status = encode(&audio_, nullptr);
      break;
    }
    status = encodeFifo(false);
  }
  av_packet_free(&packet);
  return status;
}

int K_videoEncoder::addFrame(const uint8_t* rgb) {
  if (failed_ || closed_ || !headerWritten_) return 1;
  return addPicture(sws_, rgb, 3 * width_);
}

int K_videoEncoder::addReadBackFrame(const uint8_t* rgba) {
  if (failed_ || closed_ || !headerWritten_) return 1;
  if (!readBackSws_) {
    // The fourth byte is no alpha the picture keeps: the codec's pixels
    // have none, and the conversion reads only the colours.
    readBackSws_ = sws_getContext(width_, height_, AV_PIX_FMT_RGB0, video_.codec->width, video_.codec->height,
                                  video_.codec->pix_fmt, 0, nullptr, nullptr, nullptr);
    if (!readBackSws_) return fail("sws_getContext (read-back frames)", 0);
  }
  // The top row is the last one, and each row up is a row back: the
  // conversion turns the frame upright as it reads it, with no copy.
  const int stride = 4 * width_;
  return addPicture(readBackSws_, rgba + size_t(height_ - 1) * size_t(stride), -stride);
}

int K_videoEncoder::addPicture(SwsContext* conversion, const uint8_t* firstRow, int stride) {
  if (!video_.finished) {
    int n = av_frame_make_writable(video_.frame);
    if (n < 0) return fail("av_frame_make_writable", n);
    const uint8_t* rows[1] = {firstRow};
    const int strides[1] = {stride};
    sws_scale(conversion, rows, strides, 0, height_, video_.frame->data, video_.frame->linesize);
    if (encode(&video_, video_.frame) != 0) return 1;
  }
  while (hasSound_ && !audio_.finished &&
         av_compare_ts(audio_.nextPts, audio_.codec->time_base, video_.nextPts, video_.codec->time_base) <= 0) {
    if (encodeNextSound() != 0) return 1;
  }
  return 0;
}

int K_videoEncoder::finish() {
  if (failed_ || closed_ || !headerWritten_) return 1;
  if (!video_.finished && encode(&video_, nullptr) != 0) return 1;
  if (hasSound_ && !audio_.finished) {
    // Sound the movie's frames did not reach is left out; what the FIFO
    // holds of it still goes out, then the encoder's delay.
    if (encodeFifo(true) != 0 || encode(&audio_, nullptr) != 0) return 1;
  }
  int n = av_write_trailer(output_);
  if (n < 0) return fail("av_write_trailer", n);
  if (!(output_->oformat->flags & AVFMT_NOFILE)) {
    n = avio_closep(&output_->pb);
    if (n < 0) return fail("avio_closep", n);
    if (Os::rename(writingPath_, path_) != 0) return fail("moving the movie into its place", 0);
  }
  writingPath_.clear();
  close();
  return 0;
}

double K_videoEncoder::soundSecondsWritten() const {
  if (!hasSound_ || !audio_.codec) return 0;
  return double(audio_.nextPts) / audio_.codec->sample_rate;
}

void K_videoEncoder::close() {
  if (closed_) return;
  closed_ = true;
  avcodec_free_context(&video_.codec);
  avcodec_free_context(&audio_.codec);
  av_frame_free(&video_.frame);
  av_frame_free(&audio_.frame);
  av_frame_free(&decoded_);
  avcodec_free_context(&decoder_);
  if (fifo_) av_audio_fifo_free(fifo_);
  fifo_ = nullptr;
  swr_free(&swr_);
  sws_freeContext(sws_);
  sws_ = nullptr;
  sws_freeContext(readBackSws_);
  readBackSws_ = nullptr;
  avformat_close_input(&input_);
  if (output_) {
    if (!(output_->oformat->flags & AVFMT_NOFILE)) avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
  }
  // A movie closed before its end is no movie.
  if (!writingPath_.empty()) Os::removeFile(writingPath_);
  writingPath_.clear();
  if (lockFd_ >= 0) Os::closeFd(lockFd_);
  lockFd_ = -1;
}
