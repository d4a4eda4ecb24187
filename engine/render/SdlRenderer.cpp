/*
 * Turns triangles given in world coordinates into SDL geometry calls, on a software surface, an
 * off-screen texture or a window. Between beginFrame and endFrame nothing is drawn: drawTriangles
 * converts corners to output pixels and appends them to _frame, and flush closes a run sharing
 * texture, clip and blend mode as one command. endFrame then compares the record with _previous
 * and either skips the frame or has drawFrame replay it through SDL. beginFrame has to come first,
 * because it computes the mapping and puts the viewport at the bottom of the clip stack that the
 * drawing methods read. In software mode corners are rounded to whole pixels and awkward triangles
 * are rebuilt before they are recorded.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Gives null for a size that is not positive or when SDL fails. The unique_ptr holds the
// half-built object, so an early return frees the surface through the destructor. _linear keeps
// its default of false here.
std::unique_ptr<SdlRenderer> SdlRenderer::createSoftware(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->_surface)
        return nullptr;
    r->_renderer = SDL_CreateSoftwareRenderer(r->_surface);
    if (!r->_renderer) {
        std::fprintf(stderr, "engine: no software renderer: %s\n", SDL_GetError());
        return nullptr;
    }
    r->_software = true;
    SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
    return r;
}

// Tries the accelerated path when the video subsystem is running, and otherwise, or after a
// failure at one of its steps, falls through to createSoftware. The failed attempt leaves scope
// with its block, so its window and renderer are gone before the software one is made.
std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height, bool linear) {
    if (width <= 0 || height <= 0)
        return nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        std::unique_ptr<SdlRenderer> r(new SdlRenderer());
        // The window is there to carry the renderer; its 16 x 16 size has no bearing on the
        // picture, whose size is that of the target texture.
        r->_ownedWindow = SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
        if (r->_ownedWindow) {
            r->_renderer = SDL_CreateRenderer(
                r->_ownedWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        }
        if (r->_renderer) {
            r->_target = SDL_CreateTexture(r->_renderer, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
        }
        // One test covers the whole chain: a missing window or renderer leaves _target null, which
        // leads to the message and the fallback.
        if (r->_target && SDL_SetRenderTarget(r->_renderer, r->_target) == 0) {
            r->_linear = linear;
            SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
            return r;
        }
        std::fprintf(stderr, "engine: no accelerated off-screen target (%s); drawing in software\n",
                     SDL_GetError());
    }
    auto r = createSoftware(width, height);
    if (r)
        r->_linear = linear;
    return r;
}

// The window stays the caller's: it is not stored in _ownedWindow, so the destructor leaves it
// alone. It must outlive the renderer made for it.
std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync,
                                                          bool linear) {
    if (!window)
        return nullptr;
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->_renderer = SDL_CreateRenderer(window, -1, flags);
    // The second attempt drops the vsync flag along with acceleration.
    if (!r->_renderer)
        r->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->_renderer) {
        std::fprintf(stderr, "engine: no renderer for the window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->_renderer, &info) == 0) {
        // Asks SDL what it really made, since the software fallback needs the rounding and
        // triangle splitting that drawTriangles does when _software is set. If the query fails,
        // the flag stays false.
        r->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    r->_linear = linear;
    r->_presents = true;
    SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
    return r;
}

// Restores the SDL state that drawing relies on: textures first, then the off-screen target, then
// the blend mode. After a mere target reset the target texture is kept and bound again.
void SdlRenderer::recoverFromReset(bool deviceLost) {
    if (!_renderer)
        return;
    if (deviceLost)
        Texture2D::forgetLostNativeTextures(_renderer);
    if (_target) {
        // The target is drawn anew every frame: a new one of the same size, when it was lost.
        int w = 0, h = 0;
        // The size is read before the old texture is destroyed, as it is not stored elsewhere.
        SDL_QueryTexture(_target, nullptr, nullptr, &w, &h);
        if (deviceLost) {
            // Unbinds the target before destroying it, so the renderer is not left pointing at a
            // texture that is about to go.
            SDL_SetRenderTarget(_renderer, nullptr);
            SDL_DestroyTexture(_target);
            _target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                        w, h);
            if (!_target)
                std::fprintf(stderr, "engine: cannot remake the off-screen target: %s\n",
                             SDL_GetError());
        }
        if (_target)
            SDL_SetRenderTarget(_renderer, _target);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

// The order matters: textures belong to the SDL renderer and go before it, while the surface and
// the window are what it draws into and go after it. Null checks let this run on an object whose
// creation stopped halfway.
SdlRenderer::~SdlRenderer() {
    if (_renderer) {
        Texture2D::releaseNativeTextures(_renderer);
        if (_target)
            SDL_DestroyTexture(_target);
        SDL_DestroyRenderer(_renderer);
    }
    if (_surface)
        SDL_FreeSurface(_surface);
    if (_ownedWindow)
        SDL_DestroyWindow(_ownedWindow);
}

// An empty string means that there is no renderer or that SDL could not describe it.
std::string SdlRenderer::getDriverName() const {
    SDL_RendererInfo info;
    if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0)
        return std::string();
    return info.name ? info.name : "";
}

// The target is asked first because an off-screen renderer also has its small hidden window, whose
// size would be the wrong answer. Gives 0 when there is nothing to draw into.
int SdlRenderer::getOutputWidth() const {
    int w = 0, h = 0;
    if (_target) {
        SDL_QueryTexture(_target, nullptr, nullptr, &w, &h);
    } else if (_surface) {
        w = _surface->w;
    } else if (_renderer) {
        SDL_GetRendererOutputSize(_renderer, &w, &h);
    }
    return w;
}

int SdlRenderer::getOutputHeight() const {
    int w = 0, h = 0;
    if (_target) {
        SDL_QueryTexture(_target, nullptr, nullptr, &w, &h);
    } else if (_surface) {
        h = _surface->h;
    } else if (_renderer) {
        SDL_GetRendererOutputSize(_renderer, &w, &h);
    }
    return h;
}

// Works in two steps: the view's frame is fitted into the output, then the design area is centred
// in the frame, and both are folded into _sx, _sy, _ox and _oy. Example: output 1920 x 1080, frame
// 960 x 640, design 480 x 320 at scale 2. _frameScale is min(2, 1.6875) = 1.6875, so the viewport
// is 1620 x 1080 at x = 150. World (0, 0) lands on (150, 1080) and world (480, 320) on (1770, 0).
void SdlRenderer::updateMapping() {
    const float outW = static_cast<float>(getOutputWidth());
    const float outH = static_cast<float>(getOutputHeight());
    const GLView* view = _view ? _view : Director::getInstance()->getOpenGLView();
    Size frame = view ? view->getFrameSize() : Size(outW, outH);
    if (frame.width <= 0.f || frame.height <= 0.f)
        frame = Size(outW, outH);
    // The frame as large as it fits, centred.
    _frameScale = std::min(outW / frame.width, outH / frame.height);
    const float vw = frame.width * _frameScale, vh = frame.height * _frameScale;
    _frameOffsetX = (outW - vw) / 2.f;
    _frameOffsetY = (outH - vh) / 2.f;
    // The viewport is rounded to whole pixels for clipping and clearing, while the float offsets
    // stay exact for mapping points.
    _viewportX = static_cast<int>(std::lround(_frameOffsetX));
    _viewportY = static_cast<int>(std::lround(_frameOffsetY));
    _viewportW = static_cast<int>(std::lround(vw));
    _viewportH = static_cast<int>(std::lround(vh));

    Size design = view ? view->getDesignResolutionSize() : frame;
    float scaleX = view ? view->getScaleX() : 1.f;
    float scaleY = view ? view->getScaleY() : 1.f;
    // Negative when the scaled design is larger than the frame; the overhang then lies outside the
    // viewport and is cut by the bottom entry of the clip stack.
    const float offX = (frame.width - design.width * scaleX) / 2.f;
    const float offY = (frame.height - design.height * scaleY) / 2.f;
    _sx = scaleX * _frameScale;
    _sy = scaleY * _frameScale;
    _ox = _frameOffsetX + offX * _frameScale;
    // World y points up and output y down, so _oy is the output row of the design's bottom edge,
    // and toOutput subtracts from it.
    _oy = _frameOffsetY + (offY + design.height * scaleY) * _frameScale;
}

Vec2 SdlRenderer::toOutput(const Vec2& p) const {
    return Vec2(p.x * _sx + _ox, _oy - p.y * _sy);
}

// Undoes the fitting of the frame from updateMapping, without the design scale. With that
// example's numbers, output (960, 540) gives ((960 - 150) / 1.6875, 540 / 1.6875) = (480, 320),
// the middle of the frame. The values are those of the latest beginFrame, and a point in the bars
// gives coordinates outside the frame.
Vec2 SdlRenderer::outputToFrame(const Vec2& p) const {
    const float s = _frameScale > 0.f ? _frameScale : 1.f;
    return Vec2((p.x - _frameOffsetX) / s, (p.y - _frameOffsetY) / s);
}

// The mapping is refreshed before anything is recorded, so a resized window or changed view takes
// effect at the next frame and stays fixed within it. Clearing the lists keeps their capacity for
// reuse.
void SdlRenderer::beginFrame() {
    if (!_renderer)
        return;
    updateMapping();
    _batchTexture = nullptr;
    _frame.commands.clear();
    _frame.vertices.clear();
    _frame.indices.clear();
    _batchVertexStart = 0;
    _batchIndexStart = 0;
    _frame.clear = _clearColor;
    _frame.letterbox = _letterboxColor;
    _frame.outputW = getOutputWidth();
    _frame.outputH = getOutputHeight();
    _frame.viewportX = _viewportX;
    _frame.viewportY = _viewportY;
    _frame.viewportW = _viewportW;
    _frame.viewportH = _viewportH;
    _clips.clear();
    // The bottom clip is the viewport, which keeps drawing off the letterbox bars. popClipRect
    // leaves this entry in place, so back() stays valid for the rest of the frame.
    _clips.push_back({_viewportX, _viewportY, _viewportX + _viewportW, _viewportY + _viewportH});
}

// Compares the cheap parts first and the geometry byte by byte last. The test is exact: a
// difference of one bit in a coordinate counts as a change, which costs no more than a redraw.
// Texture serial and pixel version are included because a picture can change while its pointer
// stays the same.
bool SdlRenderer::FrameRecord::sameAs(const FrameRecord& o) const {
    if (outputW != o.outputW || outputH != o.outputH || viewportX != o.viewportX ||
        viewportY != o.viewportY || viewportW != o.viewportW || viewportH != o.viewportH ||
        !(clear == o.clear) || !(letterbox == o.letterbox) ||
        commands.size() != o.commands.size() || vertices.size() != o.vertices.size() ||
        indices.size() != o.indices.size()) {
        // Leaving here on unequal sizes is also what lets the loop and the memcmp calls below
        // index both records with the sizes of this one.
        return false;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Command &a = commands[i], &b = o.commands[i];
        if (a.texture != b.texture || a.textureSerial != b.textureSerial ||
            a.textureVersion != b.textureVersion || a.additive != b.additive ||
            a.clipX != b.clipX || a.clipY != b.clipY || a.clipW != b.clipW || a.clipH != b.clipH ||
            a.vertexOffset != b.vertexOffset || a.vertexBytes != b.vertexBytes ||
            a.indexOffset != b.indexOffset || a.indexCount != b.indexCount) {
            return false;
        }
    }
    // An empty frame's buffers may have no storage at all, which memcmp must not be given.
    return (vertices.empty() ||
            std::memcmp(vertices.data(), o.vertices.data(), vertices.size()) == 0) &&
           (indices.empty() ||
            std::memcmp(indices.data(), o.indices.data(), indices.size() * sizeof(int)) == 0);
}

// Closes the last open batch, then draws or skips. The draw call count is taken from the record
// before that choice, so it is the same for a skipped frame.
void SdlRenderer::endFrame() {
    if (!_renderer)
        return;
    flush();
    _lastDrawCalls = static_cast<int>(_frame.commands.size());
    // Recording forces a draw, because the calls are copied to the list inside drawFrame and a
    // skipped frame would add none.
    const bool unchanged =
        _skipUnchanged && !_recording && _previousValid && _frame.sameAs(_previous);
    if (unchanged) {
        ++_skippedFrames;
    } else {
        drawFrame();
        ++_drawnFrames;
    }
    // Copied into lists that keep their capacity, so steady frames allocate nothing.
    _previous.commands.assign(_frame.commands.begin(), _frame.commands.end());
    _previous.vertices.assign(_frame.vertices.begin(), _frame.vertices.end());
    _previous.indices.assign(_frame.indices.begin(), _frame.indices.end());
    _previous.clear = _frame.clear;
    _previous.letterbox = _frame.letterbox;
    _previous.outputW = _frame.outputW;
    _previous.outputH = _frame.outputH;
    _previous.viewportX = _frame.viewportX;
    _previous.viewportY = _frame.viewportY;
    _previous.viewportW = _frame.viewportW;
    _previous.viewportH = _frame.viewportH;
    // Being set again here, the effect of invalidate lasts for one frame.
    _previousValid = true;
}

// Paints the background. Without bars a single clear does; with bars the whole output takes the
// letterbox colour and the viewport is then filled over it, since SDL_RenderClear cannot be
// limited to a rectangle.
void SdlRenderer::clearTarget() {
    if (_target)
        SDL_SetRenderTarget(_renderer, _target);
    // The clip of the previous frame's last command is still set in SDL and would cut the viewport
    // fill.
    SDL_RenderSetClipRect(_renderer, nullptr);
    const bool letterboxed = _viewportX > 0 || _viewportY > 0 || _viewportW < _frame.outputW ||
                             _viewportH < _frame.outputH;
    if (letterboxed) {
        SDL_SetRenderDrawColor(_renderer, _letterboxColor.r, _letterboxColor.g, _letterboxColor.b,
                               255);
        SDL_RenderClear(_renderer);
    }
    SDL_SetRenderDrawColor(_renderer, _clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    if (letterboxed) {
        SDL_Rect vp{_viewportX, _viewportY, _viewportW, _viewportH};
        // Blending is off for the fill so that a translucent clear colour replaces the bar colour
        // instead of mixing with it.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(_renderer, &vp);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderClear(_renderer);
    }
}

// Replays the commands in the order they were recorded, which is what puts later draws on top.
// SDL's clip is touched just when it differs from the previous command's; the flag makes the first
// command set it whatever its values.
void SdlRenderer::drawFrame() {
    clearTarget();
    bool first = true;
    SDL_Rect clip{0, 0, 0, 0};
    for (const Command& c : _frame.commands) {
        if (first || clip.x != c.clipX || clip.y != c.clipY || clip.w != c.clipW ||
            clip.h != c.clipH) {
            clip = SDL_Rect{c.clipX, c.clipY, c.clipW, c.clipH};
            SDL_RenderSetClipRect(_renderer, &clip);
            first = false;
        }
        SDL_Texture* native = nullptr;
        if (c.texture) {
            native = const_cast<Texture2D*>(c.texture)->getNativeTexture(_renderer, _linear);
            // A picture with no native texture loses its own command, and the rest of the frame
            // goes on.
            if (!native)
                continue;
        }
        // SDL takes the blend mode of textured geometry from the texture and that of plain
        // geometry from the renderer, so the mode is set on whichever applies.
        const SDL_BlendMode blend = c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (native) {
            SDL_SetTextureBlendMode(native, blend);
        } else {
            SDL_SetRenderDrawBlendMode(_renderer, blend);
        }
        const auto* vertices =
            reinterpret_cast<const SDL_Vertex*>(_frame.vertices.data() + c.vertexOffset);
        // Indices count from the command's own first vertex, so the vertex pointer is moved by the
        // offset and the indices pass unchanged.
        const int vertexCount = static_cast<int>(c.vertexBytes / sizeof(SDL_Vertex));
        const int* indices = _frame.indices.data() + c.indexOffset;
        SDL_RenderGeometry(_renderer, native, vertices, vertexCount, indices,
                           static_cast<int>(c.indexCount));
        if (_recording) {
            _recording->push_back(
                {native, c.clipX, c.clipY, c.clipW, c.clipH, c.additive,
                 std::vector<uint8_t>(_frame.vertices.begin() + c.vertexOffset,
                                      _frame.vertices.begin() + c.vertexOffset + c.vertexBytes),
                 std::vector<int>(indices, indices + c.indexCount)});
        }
    }
    // A plain additive command may have left the renderer in additive mode.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (_presents)
        SDL_RenderPresent(_renderer);
}

// The command takes the clip and blend mode in force at this moment, not those at the time of the
// draws. Whoever changes either must therefore flush first, as setBlendMode, pushClipRect and
// popClipRect do; a change of texture does the same in drawTriangles.
void SdlRenderer::flush() {
    const std::size_t indexCount = _frame.indices.size() - _batchIndexStart;
    if (indexCount > 0) {
        const ClipPixels& c = _clips.back();
        Command command{_batchTexture,
                        _batchTexture ? _batchTexture->getSerial() : 0,
                        _batchTexture ? _batchTexture->getPixelVersion() : 0,
                        c.x0,
                        c.y0,
                        std::max(0, c.x1 - c.x0),
                        std::max(0, c.y1 - c.y0),
                        _blendMode == BlendMode::Additive,
                        _batchVertexStart,
                        _frame.vertices.size() - _batchVertexStart,
                        _batchIndexStart,
                        indexCount};
        _frame.commands.push_back(command);
    } else {
        // An empty batch leaves its vertices out.
        _frame.vertices.resize(_batchVertexStart);
    }
    // The next batch starts where the lists now end. _batchTexture is kept, so draws with the same
    // picture can go on after a clip or blend change.
    _batchVertexStart = _frame.vertices.size();
    _batchIndexStart = _frame.indices.size();
}

// Setting the current mode again returns early and so does not split the batch.
void SdlRenderer::setBlendMode(BlendMode mode) {
    if (mode == _blendMode)
        return;
    flush();
    _blendMode = mode;
}

Vec2 SdlRenderer::toDrawnOutput(const Vec2& world) const {
    const Vec2 p = toOutput(world);
    // Whole pixels in software: its path copies rectangles at truncated positions, which would
    // leave seams between slices that meet at a fraction of a pixel.
    return _software ? Vec2(std::round(p.x), std::round(p.y)) : p;
}

// Takes the output positions beside the vertices because the clip is in output pixels. The box
// test is conservative: a triangle whose bounding box overlaps the clip is kept even if the
// triangle itself misses it.
bool SdlRenderer::isTriangleShown(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c,
                                  const Vec2& pa, const Vec2& pb, const Vec2& pc) const {
    if (a.color.a == 0 && b.color.a == 0 && c.color.a == 0)
        return false;  // no colour reaches the target, in either blend mode
    const ClipPixels& clip = _clips.back();
    const float x0 = std::min({pa.x, pb.x, pc.x}), x1 = std::max({pa.x, pb.x, pc.x});
    const float y0 = std::min({pa.y, pb.y, pc.y}), y1 = std::max({pa.y, pb.y, pc.y});
    // Edges that merely touch the clip count as outside, as the right and bottom limits are
    // exclusive.
    if (x1 <= clip.x0 || x0 >= clip.x1 || y1 <= clip.y0 || y0 >= clip.y1)
        return false;  // wholly outside the visible (clipped) area
    // A triangle without area covers no pixel.
    return (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x) != 0.f;
}

// Filters the triangles, converts the vertices and appends what remains to the current batch.
// Callers must be inside a frame, since the clip stack is read at once. One or two indices left
// over at the end are ignored.
void SdlRenderer::drawTriangles(const Texture2D* texture, const Vertex2D* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (!_renderer || !vertices || vertexCount <= 0 || !indices || indexCount <= 0)
        return;
    const ClipPixels& clip = _clips.back();
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0)
        return;  // everything is clipped away
    auto validTriangle = [&](int i) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        return a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount &&
               c < vertexCount;  // a bad index drops its triangle only
    };
    auto shown = [&](int i) {
        const Vertex2D &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                       &c = vertices[indices[i + 2]];
        return isTriangleShown(a, b, c, toDrawnOutput(a.position), toDrawnOutput(b.position),
                               toDrawnOutput(c.position));
    };
    // Nothing that cannot be seen goes out: such a call neither splits the batch nor adds to it.
    int first = 0;
    while (first + 2 < indexCount && !(validTriangle(first) && shown(first)))
        first += 3;
    if (first + 2 >= indexCount)
        return;
    // This comes after the search for a visible triangle, so a hidden draw with another picture
    // does not break up the batch around it.
    if (texture != _batchTexture) {
        flush();
        _batchTexture = texture;
    }
    // Number of vertices already in the batch, added to the caller's indices. With 4 there, the
    // caller's index 2 is stored as 6.
    const int base =
        static_cast<int>((_frame.vertices.size() - _batchVertexStart) / sizeof(SDL_Vertex));
    const std::size_t at = _frame.vertices.size();
    // The full vertex list is copied, even corners of dropped triangles, so that adding base is
    // enough to translate an index.
    _frame.vertices.resize(at + sizeof(SDL_Vertex) * static_cast<std::size_t>(vertexCount));
    auto* out = reinterpret_cast<SDL_Vertex*>(_frame.vertices.data() + at);
    for (int i = 0; i < vertexCount; ++i) {
        const Vec2 p = toDrawnOutput(vertices[i].position);
        out[i].position = SDL_FPoint{p.x, p.y};
        out[i].tex_coord = SDL_FPoint{vertices[i].texCoord.x, vertices[i].texCoord.y};
        const Color4B& col = vertices[i].color;
        out[i].color = SDL_Color{col.r, col.g, col.b, col.a};
    }
    auto at2 = [](const SDL_Vertex& v) { return Vec2(v.position.x, v.position.y); };
    for (int i = first; i + 2 < indexCount; i += 3) {
        if (!validTriangle(i))
            continue;
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (!isTriangleShown(vertices[a], vertices[b], vertices[c], at2(out[a]), at2(out[b]),
                             at2(out[c]))) {
            continue;
        }
        // Tested before the upright case, since a quarter-turned picture on an axis-aligned quad
        // also has upright triangles. Plain colour has no turn to lose and skips this.
        if (_software && texture && isTransposed(out[a], out[b], out[c])) {
            splitTriangle(base + a, base + b, base + c);
            out = reinterpret_cast<SDL_Vertex*>(_frame.vertices.data() + at);  // may have moved
            continue;
        }
        // An upright triangle of one colour may share corners with its neighbour, so an ordinary
        // quad reaches SDL as the rectangle it can copy. Other shapes and colour gradients get
        // corners of their own.
        if (_software &&
            !(isUpright(out[a], out[b], out[c]) && isOneColour(out[a], out[b], out[c]))) {
            // Copies, not references: the call grows the vertex list, which may move the storage
            // that out points into.
            const SDL_Vertex va = out[a], vb = out[b], vc = out[c];
            appendSoftwareTriangle(texture, va, vb, vc);
            out = reinterpret_cast<SDL_Vertex*>(_frame.vertices.data() + at);  // may have moved
            continue;
        }
        _frame.indices.push_back(base + a);
        _frame.indices.push_back(base + b);
        _frame.indices.push_back(base + c);
    }
}

// Solves for how texture x changes per screen pixel across and down. Example: corners (0, 0), (10,
// 0), (0, 20) with texture x 0, 0, 0.5 give det = 200, dudx = 0 and dudy = 0.5 * 10 / 200 = 0.025,
// so the result is true. With texture x 0, 0.5, 0 dudx is 0.05 and the result is false.
bool SdlRenderer::isTransposed(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    // Texture x following screen y (a picture stored turned by a quarter): SDL's software path
    // redraws such axis-aligned rectangles as plain copies and loses the turn.
    const float ex = b.position.x - a.position.x, ey = b.position.y - a.position.y;
    const float fx = c.position.x - a.position.x, fy = c.position.y - a.position.y;
    const float det = ex * fy - ey * fx;
    if (det == 0.f)
        return false;
    const float du1 = b.tex_coord.x - a.tex_coord.x, du2 = c.tex_coord.x - a.tex_coord.x;
    const float dudx = (du1 * fy - du2 * ey) / det;
    const float dudy = (du2 * ex - du1 * fx) / det;
    return std::fabs(dudx) < 1e-7f && std::fabs(dudy) > 1e-7f;
}

// The exact comparison of floats works because software positions have been rounded to whole
// pixels. An edge whose ends coincide counts as neither level nor plumb.
bool SdlRenderer::isUpright(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    // A right triangle whose legs run along the axes: one edge level, one plumb.
    auto level = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return p.position.y == q.position.y && p.position.x != q.position.x;
    };
    auto plumb = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return p.position.x == q.position.x && p.position.y != q.position.y;
    };
    const int levels = level(a, b) + level(b, c) + level(c, a);
    const int plumbs = plumb(a, b) + plumb(b, c) + plumb(c, a);
    return levels == 1 && plumbs == 1;
}

// The arguments must not refer into _frame.vertices, because the resize can move that storage
// before they are copied. Indices are relative to the batch, like those from drawTriangles.
void SdlRenderer::appendOwnTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    // SDL's software path takes two triangles in a row that share two corners for one
    // rectangle and copies a picture rectangle spanned by the shared corners; for anything but
    // an upright rectangle that reads outside the picture. A triangle with corners of its own
    // shares none.
    const int first =
        static_cast<int>((_frame.vertices.size() - _batchVertexStart) / sizeof(SDL_Vertex));
    const std::size_t at = _frame.vertices.size();
    _frame.vertices.resize(at + 3 * sizeof(SDL_Vertex));
    std::memcpy(_frame.vertices.data() + at, &a, sizeof a);
    std::memcpy(_frame.vertices.data() + at + sizeof(SDL_Vertex), &b, sizeof b);
    std::memcpy(_frame.vertices.data() + at + 2 * sizeof(SDL_Vertex), &c, sizeof c);
    for (int i = 0; i < 3; ++i)
        _frame.indices.push_back(first + i);
}

bool SdlRenderer::isOneColour(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    return std::memcmp(&a.color, &b.color, sizeof a.color) == 0 &&
           std::memcmp(&a.color, &c.color, sizeof a.color) == 0;
}

// Recursive: each cut through the middle of the longest edge halves the area and keeps the
// winding. A plain right triangle of 2000 x 1000 pixels has cross = 2,000,000, and times 4 times
// 255 that is about 2.04e9, over the limit; its halves come to 1.02e9 and go out whole.
void SdlRenderer::appendSoftwareTriangle(const Texture2D* texture, const SDL_Vertex& a,
                                         const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
    // SDL's software rasteriser multiplies a triangle's doubled fixed-point area (positions
    // times two) by texel coordinates and colour values in 32 bits; past 2^31 it reads outside
    // the picture. Larger triangles are halved at their longest edge until that cannot happen.
    const double cross =
        std::fabs(static_cast<double>(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                  static_cast<double>(b.position.y - a.position.y) * (c.position.x - a.position.x));
    // The largest factor the area can meet: 255 for a colour value, or a texel coordinate when the
    // picture is bigger or its coordinates run past 1.
    double largest = 255.0;
    if (texture) {
        const double w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        for (const SDL_Vertex* v : {&a, &b, &c}) {
            largest = std::max({largest, std::fabs(v->tex_coord.x * w) + 1.0,
                                std::fabs(v->tex_coord.y * h) + 1.0});
        }
    }
    constexpr double kLimit = 1073741824.0;  // 2^30: half the range, for rounding inside SDL
    // The depth bound ends the recursion for huge triangles, at no more than 4096 pieces for one.
    if (depth >= 12 || cross * 4.0 * largest < kLimit) {
        appendOwnTriangle(a, b, c);
        return;
    }
    auto length2 = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
        return dx * dx + dy * dy;
    };
    auto middle = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        SDL_Vertex m = p;
        m.position =
            SDL_FPoint{(p.position.x + q.position.x) / 2.f, (p.position.y + q.position.y) / 2.f};
        m.tex_coord = SDL_FPoint{(p.tex_coord.x + q.tex_coord.x) / 2.f,
                                 (p.tex_coord.y + q.tex_coord.y) / 2.f};
        m.color = SDL_Color{static_cast<Uint8>((p.color.r + q.color.r) / 2),
                            static_cast<Uint8>((p.color.g + q.color.g) / 2),
                            static_cast<Uint8>((p.color.b + q.color.b) / 2),
                            static_cast<Uint8>((p.color.a + q.color.a) / 2)};
        return m;
    };
    const float ab = length2(a, b), bc = length2(b, c), ca = length2(c, a);
    if (ab >= bc && ab >= ca) {
        const SDL_Vertex m = middle(a, b);
        appendSoftwareTriangle(texture, a, m, c, depth + 1);
        appendSoftwareTriangle(texture, m, b, c, depth + 1);
    } else if (bc >= ca) {
        const SDL_Vertex m = middle(b, c);
        appendSoftwareTriangle(texture, a, b, m, depth + 1);
        appendSoftwareTriangle(texture, a, m, c, depth + 1);
    } else {
        const SDL_Vertex m = middle(c, a);
        appendSoftwareTriangle(texture, a, b, m, depth + 1);
        appendSoftwareTriangle(texture, m, b, c, depth + 1);
    }
}

// Takes indices relative to the batch and reads the corners back from it, so the three vertices
// must already be there. They are copied out before the appends, which can move the list.
// _batchTexture is the picture of the running draw, as drawTriangles has set it by then.
void SdlRenderer::splitTriangle(int a, int b, int c) {
    // Two halves at the middle of the edge a-c, each with corners of its own: no pair of them
    // forms a rectangle.
    SDL_Vertex va, vb, vc;
    const uint8_t* batch = _frame.vertices.data() + _batchVertexStart;
    std::memcpy(&va, batch + sizeof(SDL_Vertex) * a, sizeof va);
    std::memcpy(&vb, batch + sizeof(SDL_Vertex) * b, sizeof vb);
    std::memcpy(&vc, batch + sizeof(SDL_Vertex) * c, sizeof vc);
    SDL_Vertex mid = va;
    mid.position =
        SDL_FPoint{(va.position.x + vc.position.x) / 2.f, (va.position.y + vc.position.y) / 2.f};
    mid.tex_coord = SDL_FPoint{(va.tex_coord.x + vc.tex_coord.x) / 2.f,
                               (va.tex_coord.y + vc.tex_coord.y) / 2.f};
    appendSoftwareTriangle(_batchTexture, va, vb, mid);
    appendSoftwareTriangle(_batchTexture, mid, vb, vc);
}

// Flushes first so that triangles already queued keep the old clip. The corners are sorted with
// min and max because turning y over puts the world rectangle's top at the smaller output y.
void SdlRenderer::pushClipRect(const Rect& worldRect) {
    flush();
    const Vec2 a = toOutput(worldRect.origin);
    const Vec2 b = toOutput(Vec2(worldRect.getMaxX(), worldRect.getMaxY()));
    ClipPixels next{static_cast<int>(std::lround(std::min(a.x, b.x))),
                    static_cast<int>(std::lround(std::min(a.y, b.y))),
                    static_cast<int>(std::lround(std::max(a.x, b.x))),
                    static_cast<int>(std::lround(std::max(a.y, b.y)))};
    const ClipPixels& top = _clips.empty() ? next : _clips.back();
    // The intersection may come out empty, with x1 below x0. Further nesting can only shrink it,
    // so it stays empty, and drawTriangles returns early until it is popped.
    next.x0 = std::max(next.x0, top.x0);
    next.y0 = std::max(next.y0, top.y0);
    next.x1 = std::min(next.x1, top.x1);
    next.y1 = std::min(next.y1, top.y1);
    _clips.push_back(next);
}

void SdlRenderer::popClipRect() {
    if (_clips.size() <= 1)
        return;  // the viewport clip stays
    // The flush must precede the pop, as it reads the clip from the top of the stack.
    flush();
    _clips.pop_back();
}

// Width and height are set even when the result is false. rgba is resized to four bytes per pixel
// with no padding between rows.
bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = getOutputWidth();
    height = getOutputHeight();
    if (!_renderer || width <= 0 || height <= 0)
        return false;
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (_surface) {
        // Row by row, because the surface's pitch may be larger than width * 4.
        for (int y = 0; y < height; ++y) {
            std::memcpy(rgba.data() + static_cast<std::size_t>(y) * width * 4,
                        static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch,
                        static_cast<std::size_t>(width) * 4);
        }
        return true;
    }
    if (_target)
        SDL_SetRenderTarget(_renderer, _target);
    SDL_RenderSetClipRect(_renderer, nullptr);
    return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                                width * 4) == 0;
}

bool SdlRenderer::savePNG(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h))
        return false;
    // The surface borrows the bytes of rgba without copying them, so the vector has to live until
    // the surface is freed.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok)
        std::fprintf(stderr, "engine: cannot write %s: %s\n", path.c_str(), SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
