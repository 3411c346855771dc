/*
 * Gives tests a world to step, a record of the log, and temporary files. The fixture registers the
 * engine's components, opens a run and creates the world inside it; teardown goes the other way
 * round. LogCapture gathers lines through a log listener for as long as it lives.
 */
#include "support/TestWorld.h"

#include "engine/scene/ComponentRegistry.h"

#include <fstream>
#include <random>
#include <sstream>

namespace Test {

LogCapture::LogCapture() {
    listener_ = Engine::Log::AddListener([this](Engine::LogLevel level, std::string_view text) {
        // The text arrives as a view, so it is copied to outlast the call.
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // The listener holds a pointer to this object and must not outlive it.
    Engine::Log::RemoveListener(listener_);
}

bool LogCapture::Contains(std::string_view text) const {
    return IndexOf(text) >= 0;
}

bool LogCapture::Contains(Engine::LogLevel level, std::string_view text) const {
    for (const Line& l : lines_) {
        // Level and text must match on the same line.
        if (l.level == level && l.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::size_t LogCapture::Count(std::string_view text) const {
    std::size_t n = 0;
    for (const Line& l : lines_) {
        if (l.text.find(text) != std::string::npos)
            ++n;
    }
    return n;
}

int LogCapture::IndexOf(std::string_view text, int from) const {
    // `from` itself is searched too, and a negative value counts as 0. To check that b follows a,
    // pass the index of a plus one.
    for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < lines_.size(); ++i) {
        if (lines_[i].text.find(text) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

WorldFixture::WorldFixture() {
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::SetLevel(Engine::LogLevel::Debug);
    Engine::RegisterEngineComponents();
    run_.emplace();
    world_ = std::make_unique<Engine::World>();
}

WorldFixture::~WorldFixture() {
    world_.reset();
    run_.reset();
    Engine::Log::SetLevel(Engine::LogLevel::Info);
}

void WorldFixture::BeginNewRun(Engine::RunOptions options) {
    // The world goes before its run, and the old run ends before the next begins, so two never
    // overlap.
    world_.reset();
    run_.reset();
    run_.emplace(std::move(options));
    world_ = std::make_unique<Engine::World>();
}

void WorldFixture::RunFrames(int count, float dt) {
    for (int i = 0; i < count; ++i)
        world_->RunFrame(dt);
}

void WorldFixture::RunSeconds(float seconds, float dt) {
    // Summed frame times can end a hair below the target; the small margin keeps that from costing
    // an extra frame.
    const double end = world_->GetTime().time + seconds - 1e-6;
    while (world_->GetTime().time < end)
        world_->RunFrame(dt);
}

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("zidi-test-" + std::to_string(rd()));
        std::error_code ec;
        // False when the name is already taken, in which case another random one is tried, up to
        // 100 times.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code form doesn't throw on a file system error, which matters inside a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
    // Lets callers write nested asset names without making the folders first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace Test
