# Every library comes from a Debian package (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Debian's Bullet CMake config carries a broken include path; the pkg-config file is sound.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED CONFIG)
find_package(pugixml REQUIRED CONFIG)
find_package(fmt REQUIRED CONFIG)
find_package(spdlog REQUIRED CONFIG)
find_package(CLI11 REQUIRED CONFIG)
find_package(Protobuf REQUIRED)

if(ZIDI_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
endif()
if(ZIDI_BUILD_BENCH)
  find_package(benchmark REQUIRED CONFIG)
endif()

# The name a shared library is loaded by at run time: its SONAME, else its
# file name.
function(zidi_shared_library_soname out library)
  get_filename_component(name "${library}" NAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${library}" OUTPUT_VARIABLE dump
                    ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND dump MATCHES "SONAME +([^ \n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# SDL_mixer is not linked: the audio module loads it when the game opens its
# audio device (see src/engine/audio/SdlMixerLibrary.h), so that its codec and
# sound-server libraries do not load before main. What the build needs of it
# is its header and the name it is loaded by.
set(ZIDI_SDL2_MIXER_FILE "")
foreach(library IN LISTS SDL2_MIXER_LINK_LIBRARIES)
  if(library MATCHES "SDL2_mixer")
    set(ZIDI_SDL2_MIXER_FILE "${library}")
  endif()
endforeach()
if(NOT ZIDI_SDL2_MIXER_FILE)
  message(FATAL_ERROR "pkg-config names no SDL2_mixer library: ${SDL2_MIXER_LINK_LIBRARIES}")
endif()
zidi_shared_library_soname(ZIDI_SDL2_MIXER_SONAME "${ZIDI_SDL2_MIXER_FILE}")
message(STATUS "SDL_mixer is loaded at run time as ${ZIDI_SDL2_MIXER_SONAME}")
add_library(zidi_sdl2_mixer_loaded INTERFACE)
target_include_directories(zidi_sdl2_mixer_loaded INTERFACE ${SDL2_MIXER_INCLUDE_DIRS})
target_compile_definitions(zidi_sdl2_mixer_loaded
                           INTERFACE ZIDI_SDL2_MIXER_LIBRARY="${ZIDI_SDL2_MIXER_SONAME}")
