// The settings file survives the game being killed at any moment of a save:
// a child process saves the store in a tight loop and is SIGKILLed after a
// random short delay, then the store is opened the way the game opens it on
// start-up and must hold a complete record of the last save or the one before.

#include "support/TestWorld.h"

#include "framework/setting/SettingComponent.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Framework::SettingComponent;

constexpr int kKills = 1000;
constexpr int kLanes = 8;
constexpr int kMaxDelayMicroseconds = 3000;
constexpr std::uint32_t kSeed = 20240611;
constexpr const char* kCleanProcessVariable = "ZIDI_SAVE_CRASH_CLEAN_PROCESS";

// One self-checking record per save. Each sequence number has its own progress
// record and a payload whose length and bytes follow from it, so a file cut
// short or mixed from two saves never passes as a record.
namespace Record {

constexpr const char* kSequenceKey = "Stress.Sequence";
constexpr const char* kUserDataKey = "Setting.UserData";
constexpr const char* kPayloadKey = "Stress.Payload";
constexpr const char* kUntouchedKey = "Setting.Language";

std::string UserDataFor(int sequence) {
    return "{\"LogicLevelId\":" + std::to_string(sequence % 10) +
           ",\"UILevelId\":" + std::to_string(sequence + 1) +
           ",\"SceneTheme\":" + std::to_string(sequence / 5 % 4) +
           ",\"GameCount\":" + std::to_string(sequence % 5) + "}";
}

std::string PayloadFor(int sequence) {
    // 512 bytes to 8.5 KiB, so that consecutive saves differ in length.
    const std::size_t length = 512 + static_cast<std::size_t>(sequence) * 7919 % 8192;
    std::string payload(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        payload[i] = static_cast<char>('a' + (static_cast<std::size_t>(sequence) + i * 31) % 26);
    return payload;
}

void Write(SettingComponent& store, int sequence) {
    store.SetInt(kSequenceKey, sequence);
    store.SetString(kUserDataKey, UserDataFor(sequence));
    store.SetString(kPayloadKey, PayloadFor(sequence));
}

// The sequence number of a complete record, or nothing with the reason.
std::optional<int> Read(const SettingComponent& store, std::string& problem) {
    if (!store.HasSetting(kSequenceKey)) {
        problem = "no sequence number";
        return std::nullopt;
    }
    const int sequence = store.GetInt(kSequenceKey, -1);
    if (store.GetString(kUserDataKey) != UserDataFor(sequence)) {
        problem = "the progress record does not match sequence " + std::to_string(sequence);
        return std::nullopt;
    }
    if (store.GetString(kPayloadKey) != PayloadFor(sequence)) {
        problem = "the payload does not match sequence " + std::to_string(sequence);
        return std::nullopt;
    }
    if (store.GetString(kUntouchedKey) != "English") {
        problem = "a value no save changed is gone";
        return std::nullopt;
    }
    return sequence;
}

}  // namespace Record

// What a child reports through its pipe: 0 once it has started up, -n when
// save n begins, +n when it has completed. Saves are numbered from 1.
struct Report {
    int lastCompleted;
    std::optional<int> inFlight;  // begun and not reported complete
    int completedSaves = 0;
};

Report ReadReports(int fd, int storedBeforeChild) {
    Report report{storedBeforeChild, std::nullopt};
    int message = 0;
    while (true) {
        const ssize_t n = ::read(fd, &message, sizeof message);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof message))
            break;
        if (message < 0) {
            report.inFlight = -message;
        } else {
            report.lastCompleted = message;
            report.inFlight.reset();
            ++report.completedSaves;
        }
    }
    return report;
}

void Send(int fd, int message) {
    // A write of a few bytes to a pipe is atomic; the parent reads after the kill.
    [[maybe_unused]] const ssize_t n = ::write(fd, &message, sizeof message);
}

// Runs in the forked child, which has this thread alone: it starts the store
// as the game does and saves until it is killed.
[[noreturn]] void SaveUntilKilled(const std::string& path, int stored, int reportFd) {
    SettingComponent store;
    store.SetFilePath(path);
    if (!store.Load())
        ::_exit(2);
    Send(reportFd, 0);
    for (int sequence = stored + 1;; ++sequence) {
        Record::Write(store, sequence);
        Send(reportFd, -sequence);
        if (!store.Save())
            ::_exit(3);
        Send(reportFd, sequence);
    }
}

// Opens the store as the game's start-up does: set the path, load.
std::optional<int> StartUpAndRead(const std::string& path, std::string& problem) {
    SettingComponent store;
    store.SetFilePath(path);
    if (!store.Load()) {
        problem = "the file did not load";
        return std::nullopt;
    }
    return Record::Read(store, problem);
}

// What one lane of kills saw; sent whole through a pipe, so it stays small.
struct Figures {
    int kills = 0;
    int insideSave = 0;
    int leftTemporary = 0;
    int holdsBefore = 0;
    int holdsAfter = 0;
    long long completedSaves = 0;
    char failure[512] = {};

    void Add(const Figures& other) {
        kills += other.kills;
        insideSave += other.insideSave;
        leftTemporary += other.leftTemporary;
        holdsBefore += other.holdsBefore;
        holdsAfter += other.holdsAfter;
        completedSaves += other.completedSaves;
    }
};

// Kills one saving child, then checks the file the way the next start-up
// reads it. Answers the reason when the file is not as it must be.
std::string KillOnce(const std::string& path, int& stored, int delayMicroseconds,
                     Figures& figures) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        ::close(fds[0]);
        SaveUntilKilled(path, stored, fds[1]);
    }
    ::close(fds[1]);
    int ready = -1;
    // The clock starts once the child has started up and begins to save.
    const bool started = ::read(fds[0], &ready, sizeof ready) == sizeof ready && ready == 0;
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const Report report = ReadReports(fds[0], stored);
    ::close(fds[0]);
    if (!started || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return "the child stopped by itself (its start-up or a save failed)";

    ++figures.kills;
    figures.completedSaves += report.completedSaves;
    figures.insideSave += report.inFlight.has_value();
    const std::string temporary = path + ".tmp";
    figures.leftTemporary += fs::exists(temporary);

    std::string problem;
    const std::optional<int> found = StartUpAndRead(path, problem);
    if (!found)
        return problem;
    if (fs::exists(temporary))
        return "start-up left the unfinished save in place";
    const int before = report.lastCompleted;
    const bool holdsBefore = *found == before;
    const bool holdsAfter = report.inFlight && *found == *report.inFlight;
    if (!holdsBefore && !holdsAfter) {
        return "the file holds record " + std::to_string(*found) + " after a kill " +
               (report.inFlight ? "inside save " + std::to_string(*report.inFlight)
                                : std::string("between saves")) +
               "; the last completed save was " + std::to_string(before);
    }
    (holdsBefore ? figures.holdsBefore : figures.holdsAfter) += 1;
    stored = *found;
    return {};
}

Figures RunLane(const fs::path& folder, int kills, std::uint32_t seed) {
    Figures figures;
    const std::string path = (folder / "settings.json").string();
    std::string failure;
    {
        SettingComponent first;
        first.SetFilePath(path);
        first.SetString(Record::kUntouchedKey, "English");
        Record::Write(first, 0);
        if (!first.Save())
            failure = "the first save failed";
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
    int stored = 0;
    for (int kill = 0; kill < kills && failure.empty(); ++kill) {
        failure = KillOnce(path, stored, delay(random), figures);
        if (!failure.empty())
            failure.insert(0, "kill " + std::to_string(kill) + ": ");
    }
    failure.copy(figures.failure, sizeof figures.failure - 1);
    return figures;
}

int ThreadCount() {
    std::error_code ec;
    int count = 0;
    for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

// Runs this one test again in a fresh process of the same executable, where no
// other test has left a thread behind. posix_spawn is safe with threads.
int RunInCleanProcess() {
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{self.data(), const_cast<char*>(filter.c_str()), nullptr};
    std::vector<std::string> environment{std::string(kCleanProcessVariable) + "=1"};
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder in memory where the system has one: a kill tests what a process
// death leaves, which does not hang on the disk, and without the disk's flush
// times many more kills land inside writes. The save runs its code unchanged.
class MemoryFolder {
public:
    MemoryFolder() {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
        std::random_device rd;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = base / ("zidi-save-crash-" + std::to_string(rd()));
            if (fs::create_directory(candidate, ec))
                path_ = candidate;
        }
    }
    ~MemoryFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

class SettingCrashTest : public ::Test::WorldFixture {
protected:
    ::Test::TempDir dir;
    std::string path = dir.File("settings.json");
    std::string temporary = path + ".tmp";
};

TEST_F(SettingCrashTest, KilledMidSaveTheFileHoldsTheLastSaveOrTheOneBefore) {
    if (ThreadCount() != 1) {
        ASSERT_EQ(std::getenv(kCleanProcessVariable), nullptr)
            << "a fresh test process already runs more than one thread";
        EXPECT_EQ(RunInCleanProcess(), 0) << "the run in a fresh process failed; see its output";
        return;
    }
    const MemoryFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const auto started = std::chrono::steady_clock::now();

    // Lanes run side by side, each a process with its own file, because a
    // fork of a sanitized process costs milliseconds.
    std::vector<std::pair<pid_t, int>> lanes;
    for (int lane = 0; lane < kLanes; ++lane) {
        const fs::path laneFolder = folder.Path() / ("lane" + std::to_string(lane));
        fs::create_directory(laneFolder);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            const Figures figures = RunLane(laneFolder, kKills / kLanes, kSeed + lane);
            [[maybe_unused]] const ssize_t n = ::write(fds[1], &figures, sizeof figures);
            ::_exit(0);
        }
        ::close(fds[1]);
        lanes.emplace_back(pid, fds[0]);
    }
    Figures total;
    for (const auto& [pid, fd] : lanes) {
        Figures figures;
        const bool reported = ::read(fd, &figures, sizeof figures) == sizeof figures;
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a lane of kills died";
        EXPECT_STREQ(figures.failure, "");
        total.Add(figures);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::printf(
        "[ figures  ] %d kills in %lld ms: %d inside a save (%d left an unfinished temporary "
        "file); the file held the last completed save %d times and the interrupted one %d "
        "times; %lld saves completed.\n",
        total.kills, static_cast<long long>(elapsed.count()), total.insideSave, total.leftTemporary,
        total.holdsBefore, total.holdsAfter, total.completedSaves);
    EXPECT_EQ(total.kills, kKills);
    EXPECT_GT(total.leftTemporary, 0) << "no kill landed inside a write; the delays miss";
}

TEST_F(SettingCrashTest, AnUnfinishedSaveOfAnEarlierRunIsNeitherLoadedNorFollowed) {
    ::Test::WriteFile(path, R"({"Setting.Language": "English"})");
    ::Test::WriteFile(temporary, R"({"Setting.Language": "Fren)");
    SettingComponent store;
    store.SetFilePath(path);
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.GetString("Setting.Language"), "English");
    EXPECT_FALSE(fs::exists(temporary));

    // A link planted under the temporary name is replaced, never written through.
    const std::string outside = dir.File("outside.txt");
    ::Test::WriteFile(outside, "keep me");
    fs::create_symlink(outside, temporary);
    store.SetString("Setting.Language", "German");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(::Test::ReadFile(outside), "keep me");
    EXPECT_FALSE(fs::is_symlink(path));
    SettingComponent next;
    next.SetFilePath(path);
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.GetString("Setting.Language"), "German");
}

}  // namespace
