/*
 * Builds a whole WAV file in memory, front to back, in one string. The sample count fixes both
 * size fields before the first byte is written, so nothing is patched afterwards. Header numbers
 * and samples go through the same byte-by-byte writers, after each float is clamped and rounded.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>

namespace Sound {
namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBytesPerFrame = kChannels * kBitsPerSample / 8;
// "WAVE", the "fmt " chunk's header and body, the "data" chunk's header.
constexpr std::uint32_t kHeaderBytesAfterRiffSize = 4 + 8 + 16 + 8;

// RIFF is little endian whatever the machine is.
void PutU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFFu));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

}  // namespace

// The scale is 32767 on both sides, so -1 gives -32767 and -32768 is not produced. Halves round
// away from zero: 0.5 becomes 16383.5, then 16384.
std::int16_t ToPcm16(float sample) {
    const float clamped = std::clamp(sample, -1.f, 1.f);
    return static_cast<std::int16_t>(std::lround(clamped * 32767.f));
}

std::string EncodeWav16Mono(const Samples& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerFrame);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::string out;
    out.reserve(8 + kHeaderBytesAfterRiffSize + dataBytes);

    out += "RIFF";
    // Counts what follows this field, not the whole file: five samples give 36 + 10 = 46, in a
    // file of 54 bytes.
    PutU32(out, kHeaderBytesAfterRiffSize + dataBytes);
    out += "WAVE";

    out += "fmt ";
    PutU32(out, 16);  // size of the PCM format body
    PutU16(out, kPcmFormat);
    PutU16(out, kChannels);
    PutU32(out, rate);
    PutU32(out, rate * kBytesPerFrame);  // bytes per second
    PutU16(out, kBytesPerFrame);         // block align
    PutU16(out, kBitsPerSample);

    out += "data";
    // Two bytes per sample keep this even, so the chunk needs no RIFF pad byte.
    PutU32(out, dataBytes);
    for (const float sample : samples)
        PutU16(out, static_cast<std::uint16_t>(ToPcm16(sample)));
    return out;
}

}  // namespace Sound
