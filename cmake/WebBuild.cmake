# Settings of the browser build, after the SDL packages of the web ports prefix are found.

# The web ports are static libraries; the game links them under the desktop's target names.
# SDL2_mixer's static package names vorbisfile but not what vorbisfile itself needs.
find_package(Ogg CONFIG REQUIRED)
find_package(Vorbis CONFIG REQUIRED)
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE Vorbis::vorbisfile Vorbis::vorbis Ogg::ogg)

# Single-threaded: the game runs on the page's main thread (no shared memory, so the page needs
# no cross-origin isolation headers); Threads::Threads is empty.
add_library(Threads::Threads INTERFACE IMPORTED)

# RapidJSON is headers only: the machine's copy, without the rest of the host's include folder.
set(PAWPAIRS_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${PAWPAIRS_WEB_INCLUDE})
if(NOT EXISTS ${PAWPAIRS_WEB_INCLUDE}/rapidjson)
  file(CREATE_LINK /usr/include/rapidjson ${PAWPAIRS_WEB_INCLUDE}/rapidjson SYMBOLIC)
endif()
set(RAPIDJSON_INCLUDE_DIRS ${PAWPAIRS_WEB_INCLUDE})

# What the page loads under /: the packaged resources and the build's settings, preloaded into
# the browser's memory file system.
set(PAWPAIRS_RESOURCE_ROOT "/Resources/" CACHE PATH "Fallback resource root" FORCE)
set(PAWPAIRS_CONFIG_DIR "/config/" CACHE PATH "Fallback configuration folder" FORCE)
