// Reading clip lengths without an audio device: the null backend needs them
// to end voices where a device would.
#include "engine/audio/AudioBackend.h"

#include <SDL.h>

#include <array>
#include <climits>

namespace Engine {
namespace {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// Filled by ReadMp3Frame and meaningful only when that returns true. bytes is the whole frame with
// its header, samples is per channel.
struct Mp3Frame {
    int bytes = 0;
    int samples = 0;
    int sampleRate = 0;
};

// Kilobits per second by [MPEG-1?][layer 1..3][index].
constexpr std::array<std::array<std::array<int, 15>, 3>, 2> kBitrates{{
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}},
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}},
}};

// A frame header at `at`, or false.
bool ReadMp3Frame(std::string_view bytes, std::size_t at, Mp3Frame& frame) {
    // Only the four header bytes have to be there. A last frame whose body is cut short still
    // counts with its full length.
    if (at + 4 > bytes.size())
        return false;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    // The sync is eleven set bits: all of the first byte and the top three of the second.
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0)
        return false;
    const int version = (b(1) >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layerBits = (b(1) >> 1) & 3;
    const int bitrateIndex = b(2) >> 4;
    const int rateIndex = (b(2) >> 2) & 3;
    // Besides turning down reserved values, this keeps the lookups below in range: kBitrates has
    // 15 entries per layer and kRates has three.
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    // The layer bits count down: 3 is layer 1, 1 is layer 3.
    const int layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    // The table holds the MPEG-1 rates; version 2 halves them and 2.5 quarters them, so 44100
    // becomes 22050 or 11025.
    frame.sampleRate = kRates[static_cast<std::size_t>(rateIndex)] / (mpeg1          ? 1
                                                                      : version == 2 ? 2
                                                                                     : 4);
    const int bitrate = kBitrates[mpeg1 ? 1 : 0][static_cast<std::size_t>(layer - 1)]
                                 [static_cast<std::size_t>(bitrateIndex)] *
                        1000;
    const int padding = (b(2) >> 1) & 1;
    if (layer == 1) {
        frame.samples = 384;
        // Layer 1 is measured in slots of four bytes, so the division must round down before the
        // multiplication by 4.
        frame.bytes = (12 * bitrate / frame.sampleRate + padding) * 4;
    } else {
        frame.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        // For MPEG-1 layer 3 at 128 kbit/s and 44100 Hz: 1152 / 8 * 128000 / 44100 gives 417
        // bytes, or 418 with padding.
        frame.bytes = frame.samples / 8 * bitrate / frame.sampleRate + padding;
    }
    return frame.bytes >= 4;
}

// Where the audio starts after an ID3v2 tag.
std::size_t SkipId3(std::string_view bytes) {
    if (bytes.size() < 10 || bytes.substr(0, 3) != "ID3")
        return 0;
    std::size_t size = 0;
    // The size is four bytes of seven bits each, highest first: 0, 0, 2, 1 gives 2 * 128 + 1 =
    // 257.
    for (int i = 6; i < 10; ++i)
        size =
            (size << 7) | (static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]) & 0x7F);
    const bool footer = (static_cast<unsigned char>(bytes[5]) & 0x10) != 0;
    // The stored size leaves out the 10-byte header and the optional footer. The result may lie
    // past the end of the data; ReadMp3Seconds then finds no frames.
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace

float WavInfo::Seconds() const {
    const int frameBytes = channels * bytesPerSample;
    if (frequency <= 0 || frameBytes <= 0)
        return 0;
    // Integer division drops a partial frame at the end: 176403 bytes of 16-bit stereo are 44100
    // whole frames, one second at 44100 Hz.
    const std::uint32_t wholeFrames = dataBytes / static_cast<std::uint32_t>(frameBytes);
    return static_cast<float>(wholeFrames) / static_cast<float>(frequency);
}

bool ReadWavInfo(std::string_view wavBytes, WavInfo& info, std::string* error) {
    // The upper limit is there because SDL takes the size as an int.
    if (wavBytes.empty() || wavBytes.size() > INT_MAX) {
        SetError(error, "no data");
        return false;
    }
    SDL_RWops* const source =
        SDL_RWFromConstMem(wavBytes.data(), static_cast<int>(wavBytes.size()));
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the source, also when loading fails, so neither path below has to.
    if (SDL_LoadWAV_RW(source, 1, &spec, &buffer, &length) == nullptr) {
        SetError(error, SDL_GetError());
        return false;
    }
    // The samples are not needed, only their format and decoded length. info is written only after
    // a successful load.
    SDL_FreeWAV(buffer);
    info.frequency = spec.freq;
    info.channels = spec.channels;
    info.bytesPerSample = static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8);
    info.dataBytes = length;
    return true;
}

// Walks from header to header and adds up each frame's own duration, so a changing bitrate is
// counted correctly. On failure seconds keeps its old value.
bool ReadMp3Seconds(std::string_view mp3Bytes, float& seconds, std::string* error) {
    std::size_t at = SkipId3(mp3Bytes);
    double total = 0;
    int frames = 0;
    Mp3Frame frame;
    while (at < mp3Bytes.size()) {
        if (!ReadMp3Frame(mp3Bytes, at, frame)) {
            if (frames > 0)
                break;  // trailing tags or junk after the audio
            ++at;       // junk before the first frame
            continue;
        }
        // A lone false sync in junk is not a stream: the next frame must follow.
        Mp3Frame next;
        // A first frame that reaches or passes the end of the data has nothing to follow it and is
        // accepted alone. Later frames skip this check, since they were found exactly where the
        // one before ended.
        const std::size_t after = at + static_cast<std::size_t>(frame.bytes);
        if (frames == 0 && after < mp3Bytes.size() && !ReadMp3Frame(mp3Bytes, after, next)) {
            ++at;
            continue;
        }
        total += static_cast<double>(frame.samples) / frame.sampleRate;
        ++frames;
        at = after;
    }
    if (frames == 0) {
        SetError(error, "no MPEG audio frames");
        return false;
    }
    seconds = static_cast<float>(total);
    return true;
}

bool ReadClipSeconds(std::string_view bytes, float& seconds, std::string* error) {
    WavInfo wav;
    std::string wavError;
    // WAV goes first because the MP3 search steps over leading junk and could take chance sync
    // bits among a WAV's samples for frames.
    if (ReadWavInfo(bytes, wav, &wavError)) {
        seconds = wav.Seconds();
        return true;
    }
    std::string mp3Error;
    if (ReadMp3Seconds(bytes, seconds, &mp3Error))
        return true;
    SetError(error, "not a WAV (" + wavError + ") nor an MP3 (" + mp3Error + ")");
    return false;
}

}  // namespace Engine
