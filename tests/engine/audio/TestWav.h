#pragma once
// Builds small WAV and MP3 files for audio tests.

#include <cstdint>
#include <string>

namespace Test {

// A 16-bit PCM WAV of `seconds` of a quiet square wave.
inline std::string MakeWav(float seconds, int frequency = 8000, int channels = 1) {
    const auto frames = static_cast<std::uint32_t>(seconds * static_cast<float>(frequency));
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2u;
    std::string wav;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&](std::uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xFF));
        wav.push_back(static_cast<char>(v >> 8));
    };
    wav += "RIFF";
    put32(36 + dataBytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(frequency));
    put32(static_cast<std::uint32_t>(frequency * channels * 2));
    put16(static_cast<std::uint16_t>(channels * 2));
    put16(16);
    wav += "data";
    put32(dataBytes);
    for (std::uint32_t i = 0; i < frames * static_cast<std::uint32_t>(channels); ++i)
        put16(static_cast<std::uint16_t>((i / 20) % 2 ? 2000 : -2000));
    return wav;
}

// An MP3 stream of `frames` silent MPEG-1 layer III frames (128 kbit/s,
// 44.1 kHz, 1152 samples each) behind an ID3v2 tag.
inline std::string MakeMp3(int frames) {
    std::string mp3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, '\0');
    for (int i = 0; i < frames; ++i) {
        std::string frame(417, '\0');
        frame[0] = static_cast<char>(0xFF);
        frame[1] = static_cast<char>(0xFB);
        frame[2] = static_cast<char>(0x90);
        mp3 += frame;
    }
    return mp3 + "TAG";
}

}  // namespace Test
