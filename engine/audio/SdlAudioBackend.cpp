/*
 * Turns engine audio calls into SDL_mixer calls on one music stream and a growing set of effect
 * channels. open() must succeed before anything else can run, since it alone creates the object,
 * and the destructor takes down what it set up. The element index in _channels equals the mixer's
 * channel number, so an effect id is resolved by searching the slots and then passed on as a
 * channel. Effects go through chunkFor, freeChannel and the slot, in that order. Music goes
 * through loadMusic, which replaces the single loaded piece.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// ALSA prints a line to stderr for every device it probes and cannot open, a screenful on a
// machine without sound. Its error handler is set to one that keeps quiet; the library is looked
// up at run time, so nothing changes where it is absent.
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaErrors() {
#ifdef __EMSCRIPTEN__
    return;  // the browser's audio has no ALSA
#endif
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // RTLD_NOLOAD yields a handle only if the library is already in the process; the second dlopen
    // really loads it, so the handler is in place before SDL starts probing.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa)
        alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa)
        return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&quietAlsaError);
    }
    // The library stays loaded: SDL uses it and the handler lives in it.
}

constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 64;

int mixerVolume(float unit) {
    return static_cast<int>(std::clamp(unit, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// Pan -1 (left) .. 1 (right): the far side is attenuated, the near side stays at full level, so
// a centred effect is as loud as one without panning.
void applyPan(int channel, float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    // A pan of 0.5 gives left 255 * 0.5 + 0.5 = 128 and right 255.
    const auto left = static_cast<Uint8>(pan > 0.0f ? 255.0f * (1.0f - pan) + 0.5f : 255.0f);
    const auto right = static_cast<Uint8>(pan < 0.0f ? 255.0f * (1.0f + pan) + 0.5f : 255.0f);
    Mix_SetPanning(channel, left, right);
}

}  // namespace

// Each step that fails undoes the ones before it, so a null result leaves no audio subsystem open
// and the caller can fall back.
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
    silenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no audio subsystem (%s); the game runs without sound\n",
                     SDL_GetError());
        return nullptr;
    }
    // Mix_Init returns the set of decoders it has, hence the mask. A missing OGG decoder is only
    // logged, because the device can still play other formats.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        std::fprintf(stderr, "audio: OGG decoder unavailable (%s)\n", Mix_GetError());
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "audio: no sound device (%s); the game runs without sound\n",
                     Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    // The slots follow the count the mixer really granted, which may be lower than the one
    // requested.
    const int channels = Mix_AllocateChannels(kInitialChannels);
    backend->_channels.resize(static_cast<std::size_t>(std::max(channels, 0)));
    Mix_VolumeMusic(mixerVolume(backend->_musicVolume));
    return backend;
}

// Playback stops first, then the music and chunks are freed while the mixer is still open, and the
// device and subsystem close last.
SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    freeMusic();
    for (auto& entry : _chunks)
        Mix_FreeChunk(entry.second);
    _chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- music ----

void SdlAudioBackend::freeMusic() {
    if (_music) {
        Mix_FreeMusic(_music);
        _music = nullptr;
    }
    _loadedMusicPath.clear();
}

// The new piece is loaded before the old one is freed, so a missing or undecodable file leaves
// _music and _loadedMusicPath as they were. Asking for the path already loaded costs nothing.
bool SdlAudioBackend::loadMusic(const std::string& path) {
    if (_music && _loadedMusicPath == path)
        return true;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        // The list is shared with chunkFor, so a path is reported once whichever of the two failed
        // on it first.
        if (std::find(_missingLogged.begin(), _missingLogged.end(), path) == _missingLogged.end()) {
            _missingLogged.push_back(path);
            std::fprintf(stderr, "audio: music not found: %s\n", path.c_str());
        }
        return false;
    }
    // The music keeps its stream (it decodes while it plays) and closes it when freed.
    SDL_RWops* stream = FileUtils::getInstance()->openRead(full);
    Mix_Music* music = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
    if (!music) {
        std::fprintf(stderr, "audio: cannot decode music %s (%s)\n", path.c_str(), Mix_GetError());
        return false;
    }
    Mix_HaltMusic();
    freeMusic();
    _music = music;
    _loadedMusicPath = path;
    return true;
}

// Loading frees the current music, so a preload is skipped while some is active. Paused music
// counts as active too.
void SdlAudioBackend::preloadBackgroundMusic(const std::string& path) {
    if (!Mix_PlayingMusic())
        loadMusic(path);
}

// The path and loop flag are stored before loading, so they describe the last request even when it
// fails. A loop count of -1 repeats without end and 0 plays once; a path that is still loaded
// restarts from the beginning.
void SdlAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    _musicPath = path;
    _musicLoop = loop;
    _musicPaused = false;
    if (!loadMusic(path))
        return;
    if (Mix_PlayMusic(_music, loop ? -1 : 0) != 0) {
        std::fprintf(stderr, "audio: cannot play music %s (%s)\n", path.c_str(), Mix_GetError());
    }
}

void SdlAudioBackend::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    _musicPaused = false;
    if (releaseData)
        freeMusic();
}

void SdlAudioBackend::pauseBackgroundMusic() {
    // The flag is set only for active music, so a later resume acts only on a pause made here.
    if (Mix_PlayingMusic() && !_musicPaused) {
        Mix_PauseMusic();
        _musicPaused = true;
    }
}

void SdlAudioBackend::resumeBackgroundMusic() {
    if (_musicPaused) {
        Mix_ResumeMusic();
        _musicPaused = false;
    }
}

bool SdlAudioBackend::isBackgroundMusicPlaying() {
    // The mixer still reports paused music as playing, so the pause has to be tested separately.
    return Mix_PlayingMusic() != 0 && !_musicPaused && Mix_PausedMusic() == 0;
}

void SdlAudioBackend::setBackgroundMusicVolume(float volume) {
    _musicVolume = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(mixerVolume(_musicVolume));
}

float SdlAudioBackend::getBackgroundMusicVolume() {
    return _musicVolume;
}

// ---- effects ----

Mix_Chunk* SdlAudioBackend::chunkFor(const std::string& path) {
    // The key is the path as the caller wrote it, not the resolved one, so two spellings of one
    // file are decoded and kept separately.
    auto it = _chunks.find(path);
    if (it != _chunks.end())
        return it->second;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    Mix_Chunk* chunk = nullptr;
    if (!full.empty()) {
        // Our own stream, closed here: the mixer leaks the one it opens when decoding fails.
        if (SDL_RWops* stream = FileUtils::getInstance()->openRead(full)) {
            chunk = Mix_LoadWAV_RW(stream, 0);
            SDL_RWclose(stream);
        }
    }
    if (!chunk) {
        // A failure is not cached: the next call searches and decodes again, but stays quiet.
        if (std::find(_missingLogged.begin(), _missingLogged.end(), path) == _missingLogged.end()) {
            _missingLogged.push_back(path);
            std::fprintf(stderr, "audio: effect %s: %s\n", path.c_str(),
                         full.empty() ? "not found" : Mix_GetError());
        }
        return nullptr;
    }
    _chunks.emplace(path, chunk);
    return chunk;
}

// Paused effects still count as playing and keep their channel. When all are busy the set doubles,
// 16 to 32 to 64, and the first new index, equal to the old size, is returned. At 64 the result is
// -1.
int SdlAudioBackend::freeChannel() {
    for (std::size_t i = 0; i < _channels.size(); ++i) {
        if (Mix_Playing(static_cast<int>(i)) == 0)
            return static_cast<int>(i);
    }
    const int have = static_cast<int>(_channels.size());
    if (have >= kMaxChannels)
        return -1;
    const int now =
        Mix_AllocateChannels(std::min(std::max(have * 2, kInitialChannels), kMaxChannels));
    if (now <= have)
        return -1;
    _channels.resize(static_cast<std::size_t>(now));
    return have;
}

int SdlAudioBackend::channelOf(unsigned int id) const {
    // Idle slots hold id 0, so without this test 0 would match one of them. A slot keeps its id
    // after its effect ends by itself, so a channel found here may already be silent.
    if (id == 0)
        return -1;
    for (std::size_t i = 0; i < _channels.size(); ++i) {
        if (_channels[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// Gain and the overall volume multiply: 0.5 and 0.5 make 0.25, which is mixer volume 32.
void SdlAudioBackend::applyChannelVolume(int channel) {
    Mix_Volume(channel,
               mixerVolume(_channels[static_cast<std::size_t>(channel)].gain * _effectsVolume));
}

unsigned int SdlAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                         float gain) {
    (void)pitch;  // no pitch control in the mixer: played at the original rate
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk)
        return 0;
    const int channel = freeChannel();
    if (channel < 0) {
        std::fprintf(stderr, "audio: all %d channels busy, effect %s dropped\n", kMaxChannels,
                     path.c_str());
        return 0;
    }
    ChannelSlot& slot = _channels[static_cast<std::size_t>(channel)];
    // The id stays 0 until playback has started, so a failed start leaves no id pointing at this
    // channel. Volume and pan are set before the start so that the first samples already have
    // them.
    slot.id = 0;
    slot.gain = std::clamp(gain, 0.0f, 1.0f);
    slot.chunk = chunk;
    applyChannelVolume(channel);
    applyPan(channel, pan);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        std::fprintf(stderr, "audio: cannot play effect %s (%s)\n", path.c_str(), Mix_GetError());
        slot.chunk = nullptr;
        return 0;
    }
    // Ids count up and skip 0, which means "nothing plays".
    if (++_nextEffectId == 0)
        ++_nextEffectId;
    slot.id = _nextEffectId;
    return slot.id;
}

bool SdlAudioBackend::isEffectPlaying(unsigned int id) const {
    const int channel = channelOf(id);
    // The second test is needed because the id outlives the sound. A paused effect counts as
    // playing.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudioBackend::stopEffect(unsigned int id) {
    const int channel = channelOf(id);
    if (channel < 0)
        return;
    Mix_HaltChannel(channel);
    // Clearing the id makes later calls with it do nothing.
    _channels[static_cast<std::size_t>(channel)].id = 0;
}

void SdlAudioBackend::pauseEffect(unsigned int id) {
    const int channel = channelOf(id);
    if (channel >= 0 && Mix_Playing(channel))
        Mix_Pause(channel);
}

void SdlAudioBackend::resumeEffect(unsigned int id) {
    const int channel = channelOf(id);
    if (channel >= 0)
        Mix_Resume(channel);
}

void SdlAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    for (ChannelSlot& slot : _channels)
        slot.id = 0;
}

void SdlAudioBackend::pauseAllEffects() {
    Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects() {
    // Channel -1 means all of them, so effects paused one by one resume as well.
    Mix_Resume(-1);
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    _effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    // Reapplying each slot's own gain changes running effects at once and keeps their relative
    // loudness.
    for (std::size_t i = 0; i < _channels.size(); ++i)
        applyChannelVolume(static_cast<int>(i));
}

float SdlAudioBackend::getEffectsVolume() {
    return _effectsVolume;
}

void SdlAudioBackend::preloadEffect(const std::string& path) {
    chunkFor(path);
}

void SdlAudioBackend::unloadEffect(const std::string& path) {
    auto it = _chunks.find(path);
    if (it == _chunks.end())
        return;
    // A chunk must not be freed while a channel still mixes it.
    for (std::size_t i = 0; i < _channels.size(); ++i) {
        // Slots keep the pointer after their effect has ended, so idle ones are cleared too and
        // none is left pointing at freed memory.
        if (_channels[i].chunk == it->second) {
            Mix_HaltChannel(static_cast<int>(i));
            _channels[i].id = 0;
            _channels[i].chunk = nullptr;
        }
    }
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

std::unique_ptr<AudioBackend> createDesktopAudioBackend() {
    if (auto sdl = SdlAudioBackend::open())
        return sdl;
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
