#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class GLView;

// The renderer on SDL2: triangles go out through SDL_RenderGeometry, batched while the texture
// and the clip rectangle stay the same; clip rectangles become SDL clip rectangles. World
// (design) positions map through the view to its frame, and the frame is shown as large as it
// fits, centred, in the output (letterboxed) on the clear colour's bars.
class SdlRenderer : public Renderer {
public:
    // A software renderer on a width x height RGBA surface: exact, repeatable bytes; needs no
    // video subsystem. Nearest-neighbour sampling.
    static std::unique_ptr<SdlRenderer> createSoftware(int width, int height);
    // An off-screen target for pictures meant for people: the video subsystem (already
    // initialised, e.g. with the "offscreen" driver) gives a hidden window and an accelerated
    // renderer drawing into a target texture with linear filtering; falls back to software.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height, bool linear = true);
    // Draws into a window (accelerated when possible, with vsync when asked).
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync,
                                                        bool linear);
    ~SdlRenderer() override;

    // The view whose frame is drawn; null uses the director's view, or a frame as big as the
    // output.
    void setView(const GLView* view) { _view = view; }
    void setClearColor(const Color4B& color) { _clearColor = color; }
    const Color4B& getClearColor() const { return _clearColor; }
    void setLetterboxColor(const Color4B& color) override { _letterboxColor = color; }
    const Color4B& getLetterboxColor() const { return _letterboxColor; }
    bool isLinearFiltering() const { return _linear; }
    bool isSoftware() const { return _software; }
    // Name of the SDL render driver in use ("software", "opengles2", ...).
    std::string getDriverName() const;
    // After SDL_RENDER_DEVICE_RESET (deviceLost: every texture is gone, a phone's lost GL
    // context) or SDL_RENDER_TARGETS_RESET: the textures and the off-screen target are made
    // again, so the next frame draws as before.
    void recoverFromReset(bool deviceLost);

    int getOutputWidth() const;
    int getOutputHeight() const;
    // Output pixel (origin top-left) to a frame pixel of the view (origin top-left), for input.
    Vec2 outputToFrame(const Vec2& outputPixel) const;
    // Where a world (design) point is shown in the output (origin top-left).
    Vec2 worldToOutput(const Vec2& world) const { return toOutput(world); }

    void beginFrame() override;
    void endFrame() override;
    void drawTriangles(const Texture2D* texture, const Vertex2D* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;
    // Draws queued with the previous mode go out first.
    void setBlendMode(BlendMode mode) override;

    // The last drawn frame as RGBA bytes, top row first (off-screen and software targets).
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Writes the last frame as a PNG file.
    bool savePNG(const std::string& path);

    // Geometry calls of the last frame (one per batch), also when it was not drawn again.
    int getLastFrameDrawCalls() const { return _lastDrawCalls; }

    // A frame that would draw exactly what the last drawn one did (same geometry, pictures,
    // clips, colours and output) is not drawn again and not presented: the target keeps the
    // last picture. On by default; off draws and presents every frame.
    void setSkipUnchangedFrames(bool skip) { _skipUnchanged = skip; }
    bool isSkippingUnchangedFrames() const { return _skipUnchanged; }
    // The next frame is drawn whatever it holds (the window's contents were lost or exposed).
    void invalidate() { _previousValid = false; }
    // Frames drawn to the target (and presented, for windows) and frames left out unchanged.
    long getDrawnFrames() const { return _drawnFrames; }
    long getSkippedFrames() const { return _skippedFrames; }

    // A copy of one geometry call as it went out to SDL, for measurements: replaying the calls
    // with SDL alone, counting the pixels they cover.
    struct RecordedCall {
        SDL_Texture* texture = nullptr;
        int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // output pixels
        bool additive = false;
        std::vector<uint8_t> vertices;  // SDL_Vertex records
        std::vector<int> indices;
    };
    // While a list is set, every geometry call is appended to it; null stops recording.
    void setRecording(std::vector<RecordedCall>* calls) { _recording = calls; }
    SDL_Renderer* getSDLRenderer() const { return _renderer; }

private:
    SdlRenderer() = default;
    void updateMapping();
    // Ends the current batch as one command of the frame.
    void flush();
    // Sends the frame's commands to SDL (and presents a window's frame).
    void drawFrame();
    void clearTarget();
    Vec2 toOutput(const Vec2& world) const;
    // Where a world point is drawn in the output (whole pixels in software).
    Vec2 toDrawnOutput(const Vec2& world) const;
    // False for a triangle that would change no pixel: transparent, outside the clip or flat.
    bool isTriangleShown(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c, const Vec2& pa,
                         const Vec2& pb, const Vec2& pc) const;
    static bool isTransposed(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
    void splitTriangle(int a, int b, int c);
    static bool isUpright(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
    static bool isOneColour(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
    void appendOwnTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
    // A triangle for the software rasteriser: with corners of its own, and cut into pieces
    // small enough for its arithmetic.
    void appendSoftwareTriangle(const Texture2D* texture, const SDL_Vertex& a, const SDL_Vertex& b,
                                const SDL_Vertex& c, int depth = 0);

    SDL_Window* _ownedWindow = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // software target
    SDL_Texture* _target = nullptr;   // off-screen accelerated target
    bool _software = false;
    bool _linear = false;
    bool _presents = false;  // window renderers show the frame at endFrame
    const GLView* _view = nullptr;
    Color4B _clearColor{0, 0, 0, 255};
    Color4B _letterboxColor{0, 0, 0, 255};

    // World -> output pixels: x' = x * _sx + _ox, y' = _oy - y * _sy.
    float _sx = 1.f, _sy = 1.f, _ox = 0.f, _oy = 0.f;
    float _frameScale = 1.f, _frameOffsetX = 0.f, _frameOffsetY = 0.f;  // frame -> output
    int _viewportX = 0, _viewportY = 0, _viewportW = 0, _viewportH = 0;

    struct ClipPixels {
        int x0, y0, x1, y1;
    };
    std::vector<ClipPixels> _clips;

    // One geometry call of a frame: its picture (by identity and pixel version, so a picture
    // made anew at a freed one's address is still told apart), clip, blend and ranges of the
    // frame's vertex and index lists (indices count from the command's first vertex).
    struct Command {
        const Texture2D* texture;
        unsigned long long textureSerial;
        unsigned textureVersion;
        int clipX, clipY, clipW, clipH;  // output pixels
        bool additive;
        std::size_t vertexOffset, vertexBytes, indexOffset, indexCount;
    };
    // What a frame draws, kept for the next frame to compare with.
    struct FrameRecord {
        std::vector<Command> commands;
        std::vector<uint8_t> vertices;  // SDL_Vertex records
        std::vector<int> indices;
        Color4B clear, letterbox;
        int outputW = 0, outputH = 0, viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
        bool sameAs(const FrameRecord& other) const;
    };
    FrameRecord _frame, _previous;
    bool _previousValid = false;
    bool _skipUnchanged = true;
    long _drawnFrames = 0, _skippedFrames = 0;

    const Texture2D* _batchTexture = nullptr;
    std::size_t _batchVertexStart = 0;  // where the current batch begins in the frame's lists
    std::size_t _batchIndexStart = 0;
    int _lastDrawCalls = 0;
    std::vector<RecordedCall>* _recording = nullptr;
};

}  // namespace engine
