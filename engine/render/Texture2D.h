#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// A picture: RGBA pixels (straight alpha) decoded into an SDL surface, and the copy a renderer
// makes on first use. Once that copy exists the surface is freed, so each picture is held once;
// reading pixels (pixelAt, getSurface) reads them back from the renderer's copy when needed.
// When a renderer goes away, generated pictures are read back into memory first; pictures from
// files are decoded again from their file when next needed.
class Texture2D : public Ref {
public:
    // Reads a PNG (or any format SDL_image knows) from a full path; null when it cannot be read.
    static Texture2D* createWithImageFile(const std::string& fullPath);
    // Copies width * height RGBA bytes (row by row, top row first).
    static Texture2D* createWithRGBA(const uint8_t* pixels, int width, int height);
    // Takes ownership of the surface (converted to RGBA when it is not); sourcePath is the file
    // it was decoded from, if any.
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& sourcePath = "");
    // Decodes a picture file into an RGBA surface the caller owns; null when it cannot be read.
    // Safe on any thread (no renderer involved), so pictures can be decoded ahead on workers.
    static SDL_Surface* decodeImageFile(const std::string& fullPath);
    ~Texture2D() override;

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const {
        return Size(static_cast<float>(_width), static_cast<float>(_height));
    }
    // The full path it was read from; empty for generated pictures.
    const std::string& getPath() const { return _path; }
    // RGBA of one pixel (x from the left, y from the top); zero outside the picture.
    uint32_t pixelAt(int x, int y) const;
    // The pixels in memory, read back from the renderer's copy (or decoded again from the file)
    // when the surface was freed; null only when none of them exists. A caller that changes them
    // calls markPixelsChanged.
    SDL_Surface* getSurface() const;
    // Whether the decoded pixels are in memory now (false once only the renderer's copy is).
    bool hasPixelsInMemory() const { return _surface != nullptr; }

    // A number no other picture of this process has had, and the count of pixel changes:
    // together they tell whether a drawn picture is the one drawn before, unchanged.
    unsigned long long getSerial() const { return _serial; }
    unsigned getPixelVersion() const { return _version; }

    // Pixels changed in the surface: the GPU copy is made again at the next draw, and the
    // surface is kept from then on (its owner writes to it).
    void markPixelsChanged() {
        ++_version;
        _keepSurface = true;
    }

    // The GPU copy for a renderer, made (or remade after a change) on demand; null on failure.
    // linear: sample with bilinear filtering instead of nearest neighbour.
    SDL_Texture* getNativeTexture(SDL_Renderer* renderer, bool linear);
    // Drops every GPU copy made for this renderer (called before the renderer goes away).
    static void releaseNativeTextures(SDL_Renderer* renderer);
    // The renderer lost its textures (a phone's lost GL context): every copy made for it is
    // forgotten. A picture from a file is decoded again at its next draw; one made in memory
    // whose only copy was there is lost (isLost) and its owner makes it again.
    static void forgetLostNativeTextures(SDL_Renderer* renderer);
    bool isLost() const { return !_surface && !_native && _path.empty(); }

    // Pixel bytes held by every live picture: decoded surfaces in memory and renderers' copies.
    struct PixelBytes {
        std::size_t inMemory = 0;
        std::size_t inRenderers = 0;
        int pictures = 0;
    };
    static PixelBytes pixelBytesHeld();

private:
    Texture2D() = default;
    bool initWithSurface(SDL_Surface* surface);
    void dropNative();
    // Copies the renderer's copy back into a new surface; null when that fails.
    SDL_Surface* readBackNative() const;

    mutable SDL_Surface* _surface = nullptr;
    bool _keepSurface = false;
    int _width = 0, _height = 0;
    std::string _path;
    unsigned _version = 0;
    unsigned long long _serial = 0;
    SDL_Texture* _native = nullptr;
    SDL_Renderer* _nativeOwner = nullptr;
    unsigned _nativeVersion = 0;
    bool _nativeLinear = false;
};

}  // namespace engine
