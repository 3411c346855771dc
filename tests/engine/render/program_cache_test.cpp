// Linked programs kept between launches: a launch after the first loads the
// stored binaries and draws exactly the frame the compiled programs drew, and
// a store that is damaged or that the driver refuses is built again from the
// sources, said in the log, and stored anew.

#include "support/StreetScene.h"
#include "support/TestWorld.h"

#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Register.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::ProgramCache;

// Every stored program's bytes, by file name.
std::map<std::string, std::string> StoredFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ::Test::ReadFile(entry.path());
    return files;
}

// When each stored program was last written, by file name: a program built
// again is stored again, under a new write time, though its bytes are the same.
std::map<std::string, std::filesystem::file_time_type> WriteTimes(
    const std::filesystem::path& folder) {
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        times[entry.path().filename().string()] = entry.last_write_time();
    return times;
}

class ProgramCacheTest : public Test::WorldFixture {
protected:
    ProgramCacheTest() {
        Engine::RegisterRenderComponents();
        Engine::RenderSettings::Reset();
        Engine::Paths::SetContentRoot(ZIDI_TEST_CONTENT_DIR);
    }
    ~ProgramCacheTest() override { Engine::RenderSettings::Reset(); }

    // The third frame of the scene in a window whose renderer keeps its
    // programs in `folder`; none when no GL window can be made here.
    std::optional<Engine::RgbaImage> DrawFrame(const std::filesystem::path& folder) {
        Engine::ApplicationOptions options;
        options.programCacheFolder = folder.string();
        Engine::Application app(options);
        if (!app.Open())
            return std::nullopt;
        Engine::RgbaImage image;
        int drawn = 0;
        app.GetRenderSystem()->SetOverlayDrawHook([&](Engine::Renderer& renderer) {
            if (++drawn == 3)
                renderer.ReadPixels(image.pixels, image.width, image.height);
        });
        int left = 3;
        app.Run(world(), [&] { return left-- > 0; });
        return image;
    }

    // Runs `check` with a current GL context; false when none can be made here.
    static bool WithContext(const std::function<void()>& check) {
        Engine::Application app(Engine::ApplicationOptions{});
        if (!app.Open())
            return false;
        check();
        return true;
    }

    ::Test::TempDir folder;
};

#define SKIP_WITHOUT_A_WINDOW()                                             \
    GTEST_SKIP() << "No OpenGL window can be made here (SDL video driver '" \
                 << (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") << "')."

TEST_F(ProgramCacheTest, ALaunchAfterTheFirstLoadsTheStoredProgramsAndDrawsTheSameFrame) {
    ::Test::BuildStreetScene();
    const std::optional<Engine::RgbaImage> compiled = DrawFrame(folder.Path());
    if (!compiled)
        SKIP_WITHOUT_A_WINDOW();
    const auto stored = StoredFiles(folder.Path());
    EXPECT_EQ(stored.size(), 3u) << "the UI's, the meshes' and the particles' programs";
    const auto written = WriteTimes(folder.Path());

    const std::optional<Engine::RgbaImage> loaded = DrawFrame(folder.Path());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(StoredFiles(folder.Path()), stored);
    EXPECT_EQ(WriteTimes(folder.Path()), written) << "nothing was built or stored again";
    EXPECT_FALSE(log.Contains("building it again"));
    ASSERT_FALSE(compiled->pixels.empty());
    EXPECT_TRUE(loaded->pixels == compiled->pixels) << "the very frame, pixel for pixel";
}

TEST_F(ProgramCacheTest, ADamagedOrRefusedStoreIsBuiltAgainAndStoredAnew) {
    constexpr const char* kVertex =
        "layout(location = 0) in vec2 aPosition;\n"
        "void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
    constexpr const char* kFragment =
        "out vec4 fragColor;\n"
        "void main() { fragColor = vec4(1.0); }\n";
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
        Engine::LogLevel level;
        const char* logged;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& file) { return file.substr(0, file.size() / 2); },
         Engine::LogLevel::Warning, "is damaged"},
        {"not a stored program", [](const std::string&) { return std::string("junk"); },
         Engine::LogLevel::Warning, "is damaged"},
        {"binary bytes changed",
         [](std::string file) {
             for (std::size_t i = file.size() - 16; i < file.size(); ++i)
                 file[i] = static_cast<char>(~file[i]);
             return file;
         },
         Engine::LogLevel::Info, "refuses the stored program"},
    };
    const bool ran = WithContext([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove_all(folder.Path());
            ProgramCache first(folder.File("programs"));
            const GLuint built = first.Link(kVertex, kFragment);
            ASSERT_NE(built, 0u);
            EXPECT_EQ(first.LastSource(), ProgramCache::Source::Compiled);
            glDeleteProgram(built);
            const auto files = StoredFiles(folder.Path() / "programs");
            ASSERT_EQ(files.size(), 1u);
            const std::filesystem::path stored = folder.Path() / "programs" / files.begin()->first;
            const std::string damaged = c.damage(files.begin()->second);
            ::Test::WriteFile(stored, damaged);

            log.Clear();
            ProgramCache second(folder.File("programs"));
            const GLuint rebuilt = second.Link(kVertex, kFragment);
            EXPECT_NE(rebuilt, 0u);
            EXPECT_EQ(second.LastSource(), ProgramCache::Source::Compiled);
            EXPECT_TRUE(log.Contains(c.level, c.logged));
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
                << "the refusal leaves no error behind";
            // A driver need not give the same bytes for two links of one program, so
            // the file is checked for being replaced; the third launch loading it shows
            // that what replaced it is whole.
            EXPECT_NE(::Test::ReadFile(stored), damaged) << "stored anew";
            glDeleteProgram(rebuilt);

            ProgramCache third(folder.File("programs"));
            const GLuint again = third.Link(kVertex, kFragment);
            EXPECT_EQ(third.LastSource(), ProgramCache::Source::Stored);
            glDeleteProgram(again);
        }
    });
    if (!ran)
        SKIP_WITHOUT_A_WINDOW();
}

}  // namespace
