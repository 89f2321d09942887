#include "platform/media/VideoFrameDecoder.h"

#include "platform/media/PictureScaling.h"
#include "platform/media/VideoColour.h"
#include "platform/media/VideoPictureLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace media::detail {

namespace {

// A frame's planes as the scalers take them: a format that names its range
// as the plain one, the range coming from the frame (readColoursAsTagged).
PicturePlanes sourcePlanes(const AVFrame& frame) {
    PicturePlanes planes = planesOf(frame);
    planes.format = withoutRangeInName(planes.format);
    return planes;
}

// Pictures of this many pixels or fewer (320 × 240) decode on one thread.
constexpr int64_t kSmallPicturePixels = 320 * 240;
// The pictures that the decoder's threads hold at once, in pixels: eight of
// 3840 × 2160, two of 8K (some 100 MB of 4:2:0 pictures).
constexpr int64_t kThreadPicturePixels = int64_t(8) * 3840 * 2160;

// `ticks` of `base` in seconds. Dividing last rounds once, so a frame's time
// equals a requested time that names the same instant in another time scale.
double secondsIn(double ticks, AVRational base) { return ticks * base.num / base.den; }

// How long the packet a frame was decoded from is shown, in the stream's
// time base; 0 when the file does not say.
int64_t durationOf(const AVFrame& frame) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return frame.duration;
#else
    return frame.pkt_duration;
#endif
}

}  // namespace

foundation::Result<std::unique_ptr<VideoFrameDecoder>> VideoFrameDecoder::open(const std::string& path,
                                                                             std::optional<int> trackID) {
    std::unique_ptr<VideoFrameDecoder> decoder(new VideoFrameDecoder());
    decoder->path_ = path;
    auto opened = openInput(path);
    if (!opened) return opened.error();
    decoder->format_ = std::move(*opened);
    AVFormatContext* raw = decoder->format_.get();
    const AVCodec* codec = nullptr;
    int index = AVERROR_STREAM_NOT_FOUND;
    if (!trackID) {
        index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    } else if (*trackID >= 0 && unsigned(*trackID) < raw->nb_streams &&
               raw->streams[*trackID]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        index = *trackID;
        codec = avcodec_find_decoder(raw->streams[index]->codecpar->codec_id);
        if (!codec) index = AVERROR_DECODER_NOT_FOUND;
    }
    if (index < 0) return mediaError(index, "No video in " + path);
    decoder->stream_ = raw->streams[index];
    // Refused by the size the file gives, before anything is decoded.
    if (const AVCodecParameters& parameters = *decoder->stream_->codecpar;
        !videoPictureFits(parameters.width, parameters.height))
        return videoPictureTooLargeError(parameters.width, parameters.height);
    // Only the video track is read; the demuxer skips the others' packets.
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (static_cast<int>(i) != index) raw->streams[i]->discard = AVDISCARD_ALL;

    decoder->codec_.reset(avcodec_alloc_context3(codec));
    if (!decoder->codec_) return mediaError(AVERROR(ENOMEM), "Cannot decode " + path);
    if (int status = avcodec_parameters_to_context(decoder->codec_.get(), decoder->stream_->codecpar); status < 0)
        return mediaError(status, "Cannot decode " + path);
    // A small picture decodes in less time than starting and feeding a
    // thread for each frame takes (a first picture waits for all of them).
    // Each thread holds a picture of its own: a large one takes fewer.
    const int64_t pixels = int64_t(decoder->codec_->width) * decoder->codec_->height;
    const int64_t threads = std::min<int64_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u),
                                              kThreadPicturePixels / std::max<int64_t>(pixels, 1));
    decoder->codec_->thread_count = pixels <= kSmallPicturePixels ? 1 : static_cast<int>(std::max<int64_t>(threads, 1));
    decoder->codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    decoder->buffers_.serve(*decoder->codec_);
    if (int status = avcodec_open2(decoder->codec_.get(), codec, nullptr); status < 0)
        return mediaError(status, "Cannot decode " + path);

    const AVStream& stream = *decoder->stream_;
    decoder->startTimestamp_ = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num > 0 && rate.den > 0) decoder->frameDuration_ = av_q2d(av_inv_q(rate));
    const int entries = avformat_index_get_entries_count(decoder->stream_);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(decoder->stream_, i);
        if (entry && (entry->flags & AVINDEX_KEYFRAME))
            decoder->keyframes_.push_back(decoder->secondsOf(entry->timestamp));
    }
    std::sort(decoder->keyframes_.begin(), decoder->keyframes_.end());
    return decoder;
}

// A file's timestamps and start are whatever it says, so the arithmetic on
// them is done in doubles, where no value of theirs can overflow.
double VideoFrameDecoder::secondsOf(int64_t timestamp) const {
    return secondsIn(static_cast<double>(timestamp) - static_cast<double>(startTimestamp_), stream_->time_base);
}

int64_t VideoFrameDecoder::timestampOf(double seconds) const {
    const double timestamp = static_cast<double>(startTimestamp_) + std::floor(seconds / av_q2d(stream_->time_base));
    if (std::isnan(timestamp)) return startTimestamp_;
    // Beyond what a timestamp holds, its nearest end (the lowest value means "no time").
    if (timestamp >= 0x1p63) return INT64_MAX;
    if (timestamp <= -0x1p63) return INT64_MIN + 1;
    return static_cast<int64_t>(timestamp);
}

double VideoFrameDecoder::keyframeAtOrBefore(double seconds) const {
    auto after = std::upper_bound(keyframes_.begin(), keyframes_.end(), seconds);
    return after == keyframes_.begin() ? 0.0 : *std::prev(after);
}

foundation::Status VideoFrameDecoder::seek(double seconds) {
    // Fresh from opening, the track is read from its start: a seek that
    // would land on its first keyframe is left out. (A file that seeks by
    // decoding times, as MPEG-TS does, would land past it: a keyframe is
    // decoded before the frames shown before it.)
    const auto keyframesUpTo = std::upper_bound(keyframes_.begin(), keyframes_.end(), seconds) - keyframes_.begin();
    if (!moved_ && keyframesUpTo <= 1) return {};
    moved_ = true;
    int status =
        av_seek_frame(format_.get(), stream_->index, timestampOf(std::max(seconds, 0.0)), AVSEEK_FLAG_BACKWARD);
    // Before the first keyframe there is nothing to go back to: the start.
    if (status < 0) status = av_seek_frame(format_.get(), stream_->index, startTimestamp_, AVSEEK_FLAG_BACKWARD);
    if (status < 0) return mediaError(status, "Cannot seek in " + path_);
    avcodec_flush_buffers(codec_.get());
    for (; !ahead_.empty(); ahead_.pop_front()) {
        av_packet_unref(ahead_.front().get());
        spare_.push_back(std::move(ahead_.front()));
    }
    recentTimes_.clear();
    sawKeyframe_ = false;
    latestRead_.reset();
    latestTurnedDown_.reset();
    endOfFile_ = false;
    readError_.reset();
    draining_ = false;
    return {};
}

void VideoFrameDecoder::readAhead() {
    while (!endOfFile_ && !readError_ && ahead_.size() < kReadAhead) {
        if (spare_.empty()) {
            spare_.emplace_back(av_packet_alloc());
            if (!spare_.back()) {
                spare_.pop_back();
                readError_ = mediaError(AVERROR(ENOMEM), "Cannot decode " + path_);
                return;
            }
        }
        AVPacket* packet = spare_.back().get();
        moved_ = true;
        const int status = av_read_frame(format_.get(), packet);
        if (status == AVERROR_EOF) {
            endOfFile_ = true;
            break;
        }
        if (status < 0) {
            readError_ = mediaError(status, "Cannot read " + path_);
            return;
        }
        if (packet->stream_index != stream_->index) {
            av_packet_unref(packet);
            continue;
        }
        sawKeyframe_ = sawKeyframe_ || (packet->flags & AV_PKT_FLAG_KEY);
        if (packet->pts != AV_NOPTS_VALUE)
            latestRead_ = std::max(latestRead_.value_or(secondsOf(packet->pts)), secondsOf(packet->pts));
        if (sawKeyframe_ && packet->pts != AV_NOPTS_VALUE) {
            recentTimes_.push_back(secondsOf(packet->pts));
            if (recentTimes_.size() > kRecentTimes) recentTimes_.pop_front();
        }
        ahead_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
}

FrameNeighbours VideoFrameDecoder::neighboursOf(double seconds) const {
    FrameNeighbours around;
    for (double time : recentTimes_) {
        if (time < seconds && (!around.before || time > *around.before)) around.before = time;
        if (time > seconds && (!around.after || time < *around.after)) around.after = time;
    }
    return around;
}

foundation::Result<DecodedFramePtr> VideoFrameDecoder::next(const FrameWanted& wanted) {
    AVFramePtr frame(av_frame_alloc());
    if (!frame) return mediaError(AVERROR(ENOMEM), "Cannot decode " + path_);
    for (;;) {
        // A picture larger than the file said ends the decoding for good.
        if (auto refused = buffers_.refusedPicture()) return videoPictureTooLargeError(refused->first, refused->second);
        int status = avcodec_receive_frame(codec_.get(), frame.get());
        if (status == 0 && !videoPictureFits(frame->width, frame->height))
            return videoPictureTooLargeError(frame->width, frame->height);
        if (status == 0) {
            int64_t timestamp =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            auto decoded = std::make_shared<DecodedFrame>();
            decoded->seconds = timestamp == AV_NOPTS_VALUE ? 0 : secondsOf(timestamp);
            const int64_t duration = durationOf(*frame);
            decoded->durationSeconds =
                duration > 0 ? secondsIn(static_cast<double>(duration), stream_->time_base) : frameDuration_;
            decoded->frame = std::move(frame);
            return DecodedFramePtr(std::move(decoded));
        }
        if (status == AVERROR_EOF) return DecodedFramePtr();
        if (status != AVERROR(EAGAIN)) return decodingError(status);
        if (draining_) return DecodedFramePtr();

        readAhead();
        // A read error shows once the packets before it are decoded.
        if (ahead_.empty() && readError_) return *readError_;
        if (ahead_.empty()) {
            draining_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        PacketPtr packet = std::move(ahead_.front());
        ahead_.pop_front();
        // The codec leaves out only frames no other frame is decoded from.
        // A packet without a time is never turned down: nothing says when it is.
        bool unwanted = false;
        if (wanted && packet->pts != AV_NOPTS_VALUE) {
            const double seconds = secondsOf(packet->pts);
            unwanted = !wanted(seconds, neighboursOf(seconds));
            if (unwanted) latestTurnedDown_ = std::max(seconds, latestTurnedDown_.value_or(seconds));
        }
        codec_->skip_frame = unwanted ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        status = avcodec_send_packet(codec_.get(), packet.get());
        ++packetsSent_;
        av_packet_unref(packet.get());
        spare_.push_back(std::move(packet));
        // A damaged packet costs its own frames only; the decoder goes on.
        if (status < 0 && status != AVERROR(EAGAIN) && status != AVERROR_INVALIDDATA) return decodingError(status);
    }
}

foundation::Error VideoFrameDecoder::decodingError(int status) const {
    if (auto refused = buffers_.refusedPicture()) return videoPictureTooLargeError(refused->first, refused->second);
    return mediaError(status, "Cannot decode " + path_);
}

foundation::Result<graphics::Image> VideoFrameDecoder::picture(const AVFrame& frame, int pixelWidth, int pixelHeight,
                                                               graphics::ImageOrientation orientation) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || frame.width <= 0 || frame.height <= 0)
        return mediaError(AVERROR(EINVAL), "Empty video picture in " + path_);
    const bool sameSize = pixelWidth == frame.width && pixelHeight == frame.height;
    const PicturePlanes source = sourcePlanes(frame);
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height, source.format, pixelWidth,
                                       pixelHeight, AV_PIX_FMT_RGB32, sameSize ? SWS_POINT : SWS_BILINEAR, nullptr,
                                       nullptr, nullptr));
    if (!scaler_) return mediaError(AVERROR(EINVAL), "Cannot convert the video pictures of " + path_);
    readColoursAsTagged(*scaler_, frame);
    // RGB32 is the native-endian 0xAARRGGBB word, QImage's RGB32 layout.
    QImage bitmap(pixelWidth, pixelHeight, QImage::Format_RGB32);
    if (bitmap.isNull()) return mediaError(AVERROR(ENOMEM), "Cannot convert the video pictures of " + path_);
    PicturePlanes target{AV_PIX_FMT_RGB32, pixelWidth, pixelHeight, {bitmap.bits()}, {int(bitmap.bytesPerLine())}};
    if (foundation::Status scaled = scalePicture(scaler_.get(), source, target); !scaled)
        return mediaError(AVERROR(EINVAL), "Cannot convert the video pictures of " + path_);
    graphics::Image image(std::move(bitmap), 1.0, orientation);
    return orientation == graphics::ImageOrientation::Up ? image : image.normalized();
}

foundation::Result<PixelBuffer> VideoFrameDecoder::pixelBuffer(const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return mediaError(AVERROR_INVALIDDATA, "Empty video picture in " + path_);
    const PicturePlanes source = sourcePlanes(frame);
    bgraScaler_.reset(sws_getCachedContext(bgraScaler_.release(), frame.width, frame.height, source.format, frame.width,
                                           frame.height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!bgraScaler_) return mediaError(AVERROR(EINVAL), "Cannot convert the video pictures of " + path_);
    readColoursAsTagged(*bgraScaler_, frame);
    PixelBuffer pixels = PixelBuffer::create(frame.width, frame.height);
    pixels.pixelFormat = kPixelFormat32BGRA;
    const PicturePlanes target{AV_PIX_FMT_BGRA, frame.width, frame.height, {pixels.bytes.data()},
                               {static_cast<int>(pixels.bytesPerRow)}};
    if (foundation::Status scaled = scalePicture(bgraScaler_.get(), source, target); !scaled) return scaled.error();
    return pixels;
}

}  // namespace media::detail
