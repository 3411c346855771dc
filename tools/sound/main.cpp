// zidi-sound: synthesises the game's sounds. The effects go below a content
// root under their asset names; the background music goes to a WAV of its own,
// which an MP3 encoder turns into the asset the game loads (make_sounds.sh does
// both). The same build always writes the same bytes.
//
//   zidi-sound --out content --music-wav /tmp/BGM.wav

#include "Sounds.h"
#include "ToolCommon.h"
#include "Wav.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// The folder is made when missing; the file is replaced whole or not at all.
bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    return !error && Tools::WriteFileReplacing(path, bytes);
}

bool WriteSound(const fs::path& path, const Sound::Samples& samples) {
    if (!WriteFile(path, Sound::EncodeWav16Mono(samples))) {
        std::cerr << "zidi-sound: cannot write " << path.string() << "\n";
        return false;
    }
    std::cout << "wrote " << path.string() << "\n";
    return true;
}

int Run(int argc, char** argv) {
    std::string contentRoot;
    std::string musicWav;
    CLI::App cli{"Synthesises the game's sounds and music.", "zidi-sound"};
    cli.add_option("--out", contentRoot, "Content root the effects are written below")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--music-wav", musicWav, "WAV file the background music is written to");
    CLI11_PARSE(cli, argc, argv);
    if (contentRoot.empty() && musicWav.empty()) {
        std::cerr << "zidi-sound: nothing to do: give --out, --music-wav or both\n";
        return 2;
    }

    bool ok = true;
    if (!contentRoot.empty()) {
        for (const Sound::Effect& effect : Sound::MakeEffects())
            ok = WriteSound(fs::path(contentRoot) / effect.assetName, effect.samples) && ok;
    }
    if (!musicWav.empty())
        ok = WriteSound(musicWav, Sound::MakeBackgroundMusic()) && ok;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return Tools::RunGuarded("zidi-sound", Run, argc, argv);
}
