/*
 * Binds the mixer at run time and hands out a table of its function pointers. Load is the way in:
 * its first call runs OpenLibrary, which loads the shared object, has TakeCalls look up the
 * functions by name, and checks the major version. The outcome, either a complete table or an
 * error text, sits in one static Library that later calls read without trying again. A caller must
 * therefore test the returned pointer before using the table.
 */
#include "engine/audio/SdlMixerLibrary.h"

#include <SDL_loadso.h>
#include <fmt/core.h>

#include <type_traits>

// The build names the file the mixer is loaded by (its SONAME where there is one).
#ifndef ZIDI_SDL2_MIXER_LIBRARY
#if defined(_WIN32)
#define ZIDI_SDL2_MIXER_LIBRARY "SDL2_mixer.dll"
#elif defined(__APPLE__)
#define ZIDI_SDL2_MIXER_LIBRARY "libSDL2_mixer-2.0.0.dylib"
#else
#define ZIDI_SDL2_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0"
#endif
#endif

namespace Engine::SdlMixer {
namespace {

struct Library {
    // Set in full when `error` is empty; otherwise back to null pointers, so a half-filled table
    // never leaves OpenLibrary.
    Calls calls;
    std::string error;  // empty once every call is taken
};

// Fills `calls` from the loaded library; the name of the first call missing, or empty.
std::string TakeCalls(void* library, Calls& calls) {
    std::string missing;
    // The target type comes from the field itself, so a name paired with the wrong field still
    // compiles and would be called with the wrong signature. Lookups go on after a failure, but
    // only the first missing name is kept for the message.
    const auto take = [&](const char* name, auto& call) {
        using Call = std::remove_reference_t<decltype(call)>;
        // A shared object hands its functions out as object pointers.
        call = reinterpret_cast<Call>(SDL_LoadFunction(library, name));
        if (call == nullptr && missing.empty())
            missing = name;
    };
    take("Mix_Linked_Version", calls.LinkedVersion);
    take("Mix_Init", calls.Init);
    take("Mix_Quit", calls.Quit);
    take("Mix_OpenAudio", calls.OpenAudio);
    take("Mix_CloseAudio", calls.CloseAudio);
    take("Mix_QuerySpec", calls.QuerySpec);
    take("Mix_AllocateChannels", calls.AllocateChannels);
    take("Mix_LoadWAV_RW", calls.LoadWAV_RW);
    take("Mix_QuickLoad_RAW", calls.QuickLoad_RAW);
    take("Mix_FreeChunk", calls.FreeChunk);
    take("Mix_PlayChannel", calls.PlayChannel);
    take("Mix_FadeInChannel", calls.FadeInChannel);
    take("Mix_Volume", calls.Volume);
    take("Mix_SetPanning", calls.SetPanning);
    take("Mix_HaltChannel", calls.HaltChannel);
    take("Mix_FadeOutChannel", calls.FadeOutChannel);
    take("Mix_Playing", calls.Playing);
    take("Mix_Pause", calls.Pause);
    take("Mix_Resume", calls.Resume);
    take("Mix_LoadMUS_RW", calls.LoadMUS_RW);
    take("Mix_FreeMusic", calls.FreeMusic);
    take("Mix_PlayMusic", calls.PlayMusic);
    take("Mix_FadeInMusic", calls.FadeInMusic);
    take("Mix_FadeInMusicPos", calls.FadeInMusicPos);
    take("Mix_HaltMusic", calls.HaltMusic);
    take("Mix_FadeOutMusic", calls.FadeOutMusic);
    take("Mix_VolumeMusic", calls.VolumeMusic);
    take("Mix_PlayingMusic", calls.PlayingMusic);
    take("Mix_PauseMusic", calls.PauseMusic);
    take("Mix_ResumeMusic", calls.ResumeMusic);
    return missing;
}

Library OpenLibrary() {
    Library library;
    // On success the handle is dropped without unloading, which keeps the function pointers valid
    // until the process ends.
    void* const handle = SDL_LoadObject(ZIDI_SDL2_MIXER_LIBRARY);
    if (handle == nullptr) {
        library.error = fmt::format("can not load {}: {}", ZIDI_SDL2_MIXER_LIBRARY, SDL_GetError());
        return library;
    }
    // The order matters: LinkedVersion is called only in the branch where no name was missing, so
    // its pointer can not be null there.
    if (const std::string missing = TakeCalls(handle, library.calls); !missing.empty()) {
        library.error = fmt::format("{} has no {}", ZIDI_SDL2_MIXER_LIBRARY, missing);
    } else if (const SDL_version* version = library.calls.LinkedVersion();
               version == nullptr || version->major != SDL_MIXER_MAJOR_VERSION) {
        // A null version is reported as 0.
        library.error = fmt::format("{} is version {}, not {} as the game was built against",
                                    ZIDI_SDL2_MIXER_LIBRARY, version ? int{version->major} : 0,
                                    SDL_MIXER_MAJOR_VERSION);
    }
    if (!library.error.empty()) {
        // The pointers lead into the library's code, so they are cleared before it is unloaded.
        library.calls = {};
        SDL_UnloadObject(handle);
    }
    return library;
}

}  // namespace

const Calls* Load(std::string* error) {
    // A static local is initialised once even when several threads arrive together; the others
    // wait for it. A failure is kept too.
    static const Library library = OpenLibrary();
    if (!library.error.empty()) {
        if (error != nullptr)
            *error = library.error;
        return nullptr;
    }
    return &library.calls;
}

}  // namespace Engine::SdlMixer
