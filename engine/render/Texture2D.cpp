/*
 * Moves a picture's pixels between its file, an SDL surface in memory and a renderer's texture.
 * The create functions all end in createWithSurface, which enters the picture in a shared set of
 * live textures. Drawing goes through getNativeTexture, which uploads the surface and then usually
 * frees it; getSurface brings the pixels back when they are wanted again. The static functions
 * walk the shared set when a renderer goes away. That set has no lock, so pictures are made, drawn
 * and destroyed on one thread, while decodeImageFile touches none of this state.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
// Every live texture, so that a renderer going away can drop the GPU copies made for it.
std::set<Texture2D*>& liveTextures() {
    static std::set<Texture2D*> live;
    return live;
}
}  // namespace

SDL_Surface* Texture2D::decodeImageFile(const std::string& fullPath) {
    SDL_RWops* stream = FileUtils::getInstance()->openRead(fullPath);
    // The 1 makes SDL_image close the stream, also when loading fails.
    SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!loaded || loaded->format->format == SDL_PIXELFORMAT_RGBA32)
        return loaded;
    // RGBA32 means the bytes lie in memory as R, G, B, A on any machine, which pixelAt relies on.
    // A failed conversion returns null, with the loaded surface freed all the same.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

Texture2D* Texture2D::createWithImageFile(const std::string& fullPath) {
    return createWithSurface(decodeImageFile(fullPath), fullPath);
}

Texture2D* Texture2D::createWithRGBA(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return nullptr;
    // Rows are copied one by one because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels + y * width * 4,
                    static_cast<std::size_t>(width) * 4);
    }
    return createWithSurface(s);
}

// The surface is used up even on failure, so the caller must not free it. The result is
// autoreleased: whoever keeps it has to retain it, as TextureCache::addImage does.
Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& sourcePath) {
    if (!surface)
        return nullptr;
    auto* t = new Texture2D();
    if (!t->initWithSurface(surface)) {
        delete t;
        return nullptr;
    }
    t->_path = sourcePath;
    t->autorelease();
    return t;
}

// When the conversion fails the surface is already freed and _surface is still null, so the
// destructor does not free it twice.
bool Texture2D::initWithSurface(SDL_Surface* surface) {
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba)
            return false;
    }
    _surface = rgba;
    _width = rgba->w;
    _height = rgba->h;
    // Counting starts at 1, so no initialised picture has serial 0.
    static unsigned long long lastSerial = 0;
    _serial = ++lastSerial;
    liveTextures().insert(this);
    return true;
}

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    dropNative();
    if (_surface)
        SDL_FreeSurface(_surface);
}

// The surface stays owned by the picture, and a later getNativeTexture may free it, so callers
// should not hold on to the pointer. Once markPixelsChanged has been called with the surface in
// memory, it is no longer freed after an upload, and edits to a picture from a file are not
// replaced by a fresh decode.
SDL_Surface* Texture2D::getSurface() const {
    // A picture from a file is decoded again (exact, whatever the renderer's formats); one made
    // in memory is read back from the renderer that holds it.
    if (!_surface && !_path.empty())
        _surface = decodeImageFile(_path);
    if (!_surface && _native)
        _surface = readBackNative();
    return _surface;
}

// Packed as 0xRRGGBBAA, so opaque red is 0xFF0000FF. The bounds are tested first, so a point
// outside never causes a decode or a read-back. Zero is also returned when the pixels cannot be
// had.
uint32_t Texture2D::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height || !getSurface())
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch + x * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Texture2D::dropNative() {
    if (_native)
        SDL_DestroyTexture(_native);
    _native = nullptr;
    _nativeOwner = nullptr;
}

SDL_Texture* Texture2D::getNativeTexture(SDL_Renderer* renderer, bool linear) {
    if (!renderer)
        return nullptr;
    // There is one copy at a time, for one renderer. Another renderer or a newer pixel version
    // leads to a new upload; a change of filtering only sets the scale mode.
    if (_native && _nativeOwner == renderer && _nativeVersion == _version) {
        if (_nativeLinear != linear) {
            SDL_SetTextureScaleMode(_native, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            _nativeLinear = linear;
        }
        return _native;
    }
    // This has to come before dropNative: for a picture made in memory whose surface was freed,
    // the old copy is the only source of its pixels.
    if (!getSurface())
        return nullptr;
    dropNative();
    _native = SDL_CreateTextureFromSurface(renderer, _surface);
    // The surface is still held at this point, so a later draw can try again.
    if (!_native) {
        std::fprintf(stderr, "engine: cannot make a texture of %dx%d: %s\n", _width, _height,
                     SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(_native, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(_native, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    _nativeOwner = renderer;
    _nativeVersion = _version;
    _nativeLinear = linear;
    // The renderer holds the picture now.
    if (!_keepSurface) {
        SDL_FreeSurface(_surface);
        _surface = nullptr;
    }
    return _native;
}

// SDL reads pixels from the current render target, not from an ordinary texture, so the copy is
// first drawn into a temporary target of the same size.
SDL_Surface* Texture2D::readBackNative() const {
    SDL_Renderer* r = _nativeOwner;
    if (!r || !_native)
        return nullptr;
    SDL_Texture* target =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, _width, _height);
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target || !out) {
        std::fprintf(stderr, "engine: cannot read back a picture of %dx%d: %s\n", _width, _height,
                     SDL_GetError());
        if (target)
            SDL_DestroyTexture(target);
        SDL_FreeSurface(out);
        return nullptr;
    }
    // The renderer's state is put back as it was: a read can come in the middle of a frame.
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
    SDL_Rect clip{0, 0, 0, 0}, viewport{0, 0, 0, 0};
    SDL_RenderGetClipRect(r, &clip);
    SDL_RenderGetViewport(r, &viewport);
    Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
    SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
    SDL_BlendMode drawBlend = SDL_BLENDMODE_BLEND, textureBlend = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(r, &drawBlend);
    SDL_GetTextureBlendMode(_native, &textureBlend);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(_native, &scale);

    // An exact copy: no blending, one texel per pixel.
    SDL_SetRenderTarget(r, target);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    // With blending on, colours would be multiplied by their alpha: a red of 200 at alpha 128
    // would come back as about 100.
    SDL_SetTextureBlendMode(_native, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(_native, SDL_ScaleModeNearest);
    // The pixels are read while the temporary target is still set. The result is examined only
    // after the state is restored, so a failure leaves the renderer as it was too.
    bool ok =
        SDL_RenderCopy(r, _native, nullptr, nullptr) == 0 &&
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) == 0;

    SDL_SetTextureBlendMode(_native, textureBlend);
    SDL_SetTextureScaleMode(_native, scale);
    // The target goes back before the viewport and clip, since those two apply to whichever target
    // is current.
    SDL_SetRenderTarget(r, previous);
    SDL_RenderSetViewport(r, &viewport);
    SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(r, drawBlend);
    SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
    SDL_DestroyTexture(target);
    if (!ok) {
        std::fprintf(stderr, "engine: cannot read back a picture of %dx%d: %s\n", _width, _height,
                     SDL_GetError());
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

Texture2D::PixelBytes Texture2D::pixelBytesHeld() {
    PixelBytes held;
    for (const Texture2D* t : liveTextures()) {
        // Widened before multiplying, so a large picture does not overflow int. A 256 x 256
        // picture counts 262144 bytes in each place that holds it.
        const std::size_t bytes = static_cast<std::size_t>(t->_width) * t->_height * 4;
        held.inMemory += t->_surface ? bytes : 0;
        held.inRenderers += t->_native ? bytes : 0;
        ++held.pictures;
    }
    return held;
}

// Must run while the renderer still works, because getSurface may draw with it. SDL destroys a
// renderer's textures along with it, so a pointer kept past that point would be dangling.
void Texture2D::releaseNativeTextures(SDL_Renderer* renderer) {
    for (Texture2D* t : liveTextures()) {
        if (t->_nativeOwner != renderer)
            continue;
        // The picture outlives the renderer: a generated one is read back into memory first;
        // one from a file is decoded again if it is drawn again.
        if (t->_path.empty())
            t->getSurface();
        t->dropNative();
    }
}

// Nothing is read back here, as the copies have lost their contents. A picture whose surface is
// still in memory is uploaded from it at the next draw.
void Texture2D::forgetLostNativeTextures(SDL_Renderer* renderer) {
    for (Texture2D* t : liveTextures()) {
        if (t->_nativeOwner == renderer)
            t->dropNative();
    }
}

}  // namespace engine
