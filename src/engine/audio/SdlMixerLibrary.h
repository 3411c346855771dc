#pragma once
// SDL_mixer's calls, taken from the library when the game opens its audio
// device rather than linked into the game. The mixer brings some thirty codec
// and sound-server libraries with it (MIDI synthesis, trackers, sound
// servers), and every library linked to the game loads before main and
// lengthens the symbol search of each library loaded after it, the GL
// driver's compiler among them: all of that before the first frame. Loaded
// on its own, the mixer's libraries stay out of the game's symbol scope.

#include <SDL_mixer.h>

#include <string>

namespace Engine::SdlMixer {

struct Calls {
    decltype(&Mix_Linked_Version) LinkedVersion = nullptr;
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;

    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_FadeInChannel) FadeInChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_SetPanning) SetPanning = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_FadeOutChannel) FadeOutChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;

    decltype(&Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
    decltype(&Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&Mix_FadeInMusic) FadeInMusic = nullptr;
    decltype(&Mix_FadeInMusicPos) FadeInMusicPos = nullptr;
    decltype(&Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&Mix_FadeOutMusic) FadeOutMusic = nullptr;
    decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&Mix_PlayingMusic) PlayingMusic = nullptr;
    decltype(&Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
};

// The library's calls, loaded on the first call and kept for the rest of the
// process (the mixer's codec libraries can not be unloaded safely); any
// thread may ask. None, with the reason in `error`, when the library or one
// of its calls is missing or its major version is not the one the game was
// built against; every later call answers the same.
const Calls* Load(std::string* error = nullptr);

}  // namespace Engine::SdlMixer
