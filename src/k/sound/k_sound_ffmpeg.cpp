// The FFmpeg decoder of sound sources, for the files libsndfile cannot read
// (AAC, M4A, WMA and the rest of FFmpeg's audio): packets are decoded as they
// are read and resampled to 16-bit interleaved frames at the file's own rate.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "k/sound/k_sound_source.h"

namespace {

// Opens one audio file with FFmpeg and hands out its sound as 16-bit interleaved frames. init must
// succeed before the source is read or sought: it sets up the demuxer, decoder and resampler and
// decodes the first frame. From then on pending_ holds one converted frame of the codec at a time;
// read and seek use it up and call decodeMore when it is empty, which pulls packets until
// convertFrame has refilled it. position_ counts frames at the file's rate and is what seek
// compares with its target.
class FfmpegSource : public K_soundSource {
 public:
  // Runs after a failed init too, so some of these pointers may still be null; each of the calls
  // accepts that.
  ~FfmpegSource() override {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool init(const std::string& path) {
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(format_, nullptr) < 0) return false;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream_ < 0) return false;
    AVStream* st = format_->streams[stream_];
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) return false;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0) return false;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) return false;
    channels_ = codec_->ch_layout.nb_channels;
    rate_ = codec_->sample_rate;
    if (!plausibleFormat(channels_, rate_)) return false;
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels_);
    int made = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, rate_, &codec_->ch_layout, codec_->sample_fmt,
                                   rate_, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(resampler_) < 0) return false;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return false;
    // The stream's own duration is preferred to the container's, and each is turned into frames
    // from its own unit: 10240 in a time base of 1/1000 at 44100 Hz gives 451584 frames.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      lengthFrames_ = av_rescale_q(st->duration, st->time_base, AVRational{1, rate_});
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
      lengthFrames_ = av_rescale(format_->duration, rate_, AV_TIME_BASE);
    seekable_ = format_->pb && (format_->pb->seekable & AVIO_SEEKABLE_NORMAL);
    // A file that gives no samples at all is not a sound, whatever the probe
    // guessed from its first bytes.
    if (lengthFrames_ <= 0 || !decodeMore()) return false;
    return true;
  }

  bool seek(int64_t frame) override {
    if (frame < 0 || frame > lengthFrames_) return false;
    if (frame == position_) return true;
    if (!seekable_) return false;
    AVStream* st = format_->streams[stream_];
    // Frame 44100 at 44100 Hz becomes 1000 in a time base of 1/1000. start_time is then added
    // because timestamps need not begin at 0; convertFrame takes it off again.
    int64_t ts = av_rescale_q(frame, AVRational{1, rate_}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
    if (av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // The decoder still holds data from the old place, which would otherwise come out ahead of the
    // new. The flush also ends draining, so a source read to its end can decode again.
    avcodec_flush_buffers(codec_);
    pending_.clear();
    pendingOffset_ = 0;
    ended_ = flushed_ = false;
    // Decode from the key frame before the target and drop what lies before it.
    if (!decodeMore()) {
      position_ = frame;
      return true;
    }
    position_ = pendingStart_;
    while (position_ < frame) {
      int64_t have = pendingFrames();
      if (have == 0 && !decodeMore()) break;
      // With pending_ starting at frame 44032 and a target of 44100, 68 frames are dropped and the
      // rest is kept for read.
      int64_t drop = std::min<int64_t>(pendingFrames(), frame - position_);
      pendingOffset_ += size_t(drop);
      position_ += drop;
    }
    position_ = frame;
    return true;
  }

  int64_t read(int16_t* out, int64_t frames) override {
    int64_t done = 0;
    while (done < frames) {
      if (pendingFrames() == 0 && !decodeMore()) break;
      int64_t n = std::min(frames - done, pendingFrames());
      std::memcpy(out + done * channels_, pending_.data() + pendingOffset_ * size_t(channels_),
                  size_t(n) * size_t(channels_) * 2);
      pendingOffset_ += size_t(n);
      done += n;
    }
    position_ += done;
    return done;
  }

 private:
  // pending_ is sized in samples but pendingOffset_ counts frames: 2048 stereo samples with an
  // offset of 68 leave 956 frames.
  int64_t pendingFrames() const { return int64_t(pending_.size() / size_t(channels_)) - int64_t(pendingOffset_); }

  // Decodes the next frame of the stream into pending_; false at the end.
  bool decodeMore() {
    while (!ended_) {
      int got = avcodec_receive_frame(codec_, frame_);
      if (got == 0) {
        bool ok = convertFrame();
        av_frame_unref(frame_);
        if (ok) return true;
        continue;
      }
      if (got != AVERROR(EAGAIN)) {
        ended_ = true;
        break;
      }
      // A decoder that asks for input after the null packet can get none; ending here keeps the
      // loop from running forever.
      if (flushed_) {
        ended_ = true;
        break;
      }
      int read = av_read_frame(format_, packet_);
      if (read < 0) {
        // The null packet starts draining, which brings out the frames the decoder was still
        // holding back.
        avcodec_send_packet(codec_, nullptr);
        flushed_ = true;
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
    }
    return false;
  }

  // Overwrites pending_, so it may run only when no pending frame is left unread; read and seek
  // call decodeMore just in that case.
  bool convertFrame() {
    if (frame_->nb_samples <= 0) return false;
    AVStream* st = format_->streams[stream_];
    int64_t pts = frame_->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
      if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
      pendingStart_ = av_rescale_q(pts, st->time_base, AVRational{1, rate_});
    } else {
      pendingStart_ = position_ + pendingFrames();
    }
    // This is an upper bound, so pending_ is cut down below to the n frames really written.
    int room = swr_get_out_samples(resampler_, frame_->nb_samples);
    if (room <= 0) return false;
    pending_.assign(size_t(room) * size_t(channels_), 0);
    pendingOffset_ = 0;
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(pending_.data())};
    int n = swr_convert(resampler_, outPlanes, room, const_cast<const uint8_t**>(frame_->extended_data),
                        frame_->nb_samples);
    if (n <= 0) {
      pending_.clear();
      return false;
    }
    pending_.resize(size_t(n) * size_t(channels_));
    return true;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  std::vector<int16_t> pending_;
  size_t pendingOffset_ = 0;
  int64_t pendingStart_ = 0;
  bool ended_ = false;
  bool flushed_ = false;
};

}  // namespace

std::unique_ptr<K_soundSource> newFfmpegSoundSource(const std::string& utf8Path) {
  // FFmpeg's own messages would reach the console for every file it probes.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  auto source = std::make_unique<FfmpegSource>();
  if (!source->init(utf8Path)) return nullptr;
  return source;
}
