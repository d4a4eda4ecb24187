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

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height, bool linear) {
    if (width <= 0 || height <= 0)
        return nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        std::unique_ptr<SdlRenderer> r(new SdlRenderer());
        r->_ownedWindow = SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
        if (r->_ownedWindow) {
            r->_renderer = SDL_CreateRenderer(
                r->_ownedWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        }
        if (r->_renderer) {
            r->_target = SDL_CreateTexture(r->_renderer, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
        }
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

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync,
                                                          bool linear) {
    if (!window)
        return nullptr;
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->_renderer = SDL_CreateRenderer(window, -1, flags);
    if (!r->_renderer)
        r->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->_renderer) {
        std::fprintf(stderr, "engine: no renderer for the window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->_renderer, &info) == 0) {
        r->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    r->_linear = linear;
    r->_presents = true;
    SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
    return r;
}

void SdlRenderer::recoverFromReset(bool deviceLost) {
    if (!_renderer)
        return;
    if (deviceLost)
        Texture2D::forgetLostNativeTextures(_renderer);
    if (_target) {
        // The target is drawn anew every frame: a new one of the same size, when it was lost.
        int w = 0, h = 0;
        SDL_QueryTexture(_target, nullptr, nullptr, &w, &h);
        if (deviceLost) {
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

std::string SdlRenderer::getDriverName() const {
    SDL_RendererInfo info;
    if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0)
        return std::string();
    return info.name ? info.name : "";
}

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
    _viewportX = static_cast<int>(std::lround(_frameOffsetX));
    _viewportY = static_cast<int>(std::lround(_frameOffsetY));
    _viewportW = static_cast<int>(std::lround(vw));
    _viewportH = static_cast<int>(std::lround(vh));

    Size design = view ? view->getDesignResolutionSize() : frame;
    float scaleX = view ? view->getScaleX() : 1.f;
    float scaleY = view ? view->getScaleY() : 1.f;
    const float offX = (frame.width - design.width * scaleX) / 2.f;
    const float offY = (frame.height - design.height * scaleY) / 2.f;
    _sx = scaleX * _frameScale;
    _sy = scaleY * _frameScale;
    _ox = _frameOffsetX + offX * _frameScale;
    _oy = _frameOffsetY + (offY + design.height * scaleY) * _frameScale;
}

Vec2 SdlRenderer::toOutput(const Vec2& p) const {
    return Vec2(p.x * _sx + _ox, _oy - p.y * _sy);
}

Vec2 SdlRenderer::outputToFrame(const Vec2& p) const {
    const float s = _frameScale > 0.f ? _frameScale : 1.f;
    return Vec2((p.x - _frameOffsetX) / s, (p.y - _frameOffsetY) / s);
}

void SdlRenderer::beginFrame() {
    if (!_renderer)
        return;
    if (_target)
        SDL_SetRenderTarget(_renderer, _target);
    updateMapping();
    _drawCalls = 0;
    _batchTexture = nullptr;
    _batchVertices.clear();
    _batchIndices.clear();
    _clips.clear();
    _clips.push_back({_viewportX, _viewportY, _viewportX + _viewportW, _viewportY + _viewportH});
    SDL_RenderSetClipRect(_renderer, nullptr);
    const bool letterboxed = _viewportX > 0 || _viewportY > 0 || _viewportW < getOutputWidth() ||
                             _viewportH < getOutputHeight();
    if (letterboxed) {
        SDL_SetRenderDrawColor(_renderer, _letterboxColor.r, _letterboxColor.g, _letterboxColor.b,
                               255);
        SDL_RenderClear(_renderer);
    }
    SDL_SetRenderDrawColor(_renderer, _clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    if (letterboxed) {
        SDL_Rect vp{_viewportX, _viewportY, _viewportW, _viewportH};
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(_renderer, &vp);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderClear(_renderer);
    }
    _clipDirty = true;
}

void SdlRenderer::endFrame() {
    if (!_renderer)
        return;
    flush();
    _lastDrawCalls = _drawCalls;
    if (_presents)
        SDL_RenderPresent(_renderer);
}

void SdlRenderer::applyClip() {
    if (!_clipDirty)
        return;
    _clipDirty = false;
    const ClipPixels& c = _clips.back();
    SDL_Rect r{c.x0, c.y0, std::max(0, c.x1 - c.x0), std::max(0, c.y1 - c.y0)};
    SDL_RenderSetClipRect(_renderer, &r);
}

void SdlRenderer::flush() {
    if (_batchIndices.empty())
        return;
    applyClip();
    SDL_Texture* native = nullptr;
    if (_batchTexture) {
        native = const_cast<Texture2D*>(_batchTexture)->getNativeTexture(_renderer, _linear);
    }
    const SDL_BlendMode blend =
        _blendMode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (native) {
        SDL_SetTextureBlendMode(native, blend);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, blend);
    }
    if (!_batchTexture || native) {
        SDL_RenderGeometry(_renderer, native,
                           reinterpret_cast<const SDL_Vertex*>(_batchVertices.data()),
                           static_cast<int>(_batchVertices.size() / sizeof(SDL_Vertex)),
                           _batchIndices.data(), static_cast<int>(_batchIndices.size()));
        ++_drawCalls;
        if (_recording) {
            const ClipPixels& c = _clips.back();
            _recording->push_back({native, c.x0, c.y0, std::max(0, c.x1 - c.x0),
                                   std::max(0, c.y1 - c.y0), _blendMode == BlendMode::Additive,
                                   _batchVertices, _batchIndices});
        }
    }
    _batchVertices.clear();
    _batchIndices.clear();
}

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

bool SdlRenderer::isTriangleShown(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c,
                                  const Vec2& pa, const Vec2& pb, const Vec2& pc) const {
    if (a.color.a == 0 && b.color.a == 0 && c.color.a == 0)
        return false;  // no colour reaches the target, in either blend mode
    const ClipPixels& clip = _clips.back();
    const float x0 = std::min({pa.x, pb.x, pc.x}), x1 = std::max({pa.x, pb.x, pc.x});
    const float y0 = std::min({pa.y, pb.y, pc.y}), y1 = std::max({pa.y, pb.y, pc.y});
    if (x1 <= clip.x0 || x0 >= clip.x1 || y1 <= clip.y0 || y0 >= clip.y1)
        return false;  // wholly outside the visible (clipped) area
    // A triangle without area covers no pixel.
    return (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x) != 0.f;
}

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
    if (texture != _batchTexture) {
        flush();
        _batchTexture = texture;
    }
    const int base = static_cast<int>(_batchVertices.size() / sizeof(SDL_Vertex));
    const std::size_t at = _batchVertices.size();
    _batchVertices.resize(at + sizeof(SDL_Vertex) * static_cast<std::size_t>(vertexCount));
    auto* out = reinterpret_cast<SDL_Vertex*>(_batchVertices.data() + at);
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
        if (_software && texture && isTransposed(out[a], out[b], out[c])) {
            splitTriangle(base + a, base + b, base + c);
            out = reinterpret_cast<SDL_Vertex*>(_batchVertices.data() + at);  // may have moved
            continue;
        }
        _batchIndices.push_back(base + a);
        _batchIndices.push_back(base + b);
        _batchIndices.push_back(base + c);
    }
}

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

void SdlRenderer::splitTriangle(int a, int b, int c) {
    // Two halves at the middle of the edge a-c: no pair of them forms a rectangle.
    SDL_Vertex va, vc;
    std::memcpy(&va, _batchVertices.data() + sizeof(SDL_Vertex) * a, sizeof va);
    std::memcpy(&vc, _batchVertices.data() + sizeof(SDL_Vertex) * c, sizeof vc);
    SDL_Vertex mid = va;
    mid.position =
        SDL_FPoint{(va.position.x + vc.position.x) / 2.f, (va.position.y + vc.position.y) / 2.f};
    mid.tex_coord = SDL_FPoint{(va.tex_coord.x + vc.tex_coord.x) / 2.f,
                               (va.tex_coord.y + vc.tex_coord.y) / 2.f};
    const int m = static_cast<int>(_batchVertices.size() / sizeof(SDL_Vertex));
    const std::size_t at = _batchVertices.size();
    _batchVertices.resize(at + sizeof(SDL_Vertex));
    std::memcpy(_batchVertices.data() + at, &mid, sizeof mid);
    for (int i : {a, b, m, m, b, c})
        _batchIndices.push_back(i);
}

void SdlRenderer::pushClipRect(const Rect& worldRect) {
    flush();
    const Vec2 a = toOutput(worldRect.origin);
    const Vec2 b = toOutput(Vec2(worldRect.getMaxX(), worldRect.getMaxY()));
    ClipPixels next{static_cast<int>(std::lround(std::min(a.x, b.x))),
                    static_cast<int>(std::lround(std::min(a.y, b.y))),
                    static_cast<int>(std::lround(std::max(a.x, b.x))),
                    static_cast<int>(std::lround(std::max(a.y, b.y)))};
    const ClipPixels& top = _clips.empty() ? next : _clips.back();
    next.x0 = std::max(next.x0, top.x0);
    next.y0 = std::max(next.y0, top.y0);
    next.x1 = std::min(next.x1, top.x1);
    next.y1 = std::min(next.y1, top.y1);
    _clips.push_back(next);
    _clipDirty = true;
}

void SdlRenderer::popClipRect() {
    if (_clips.size() <= 1)
        return;  // the viewport clip stays
    flush();
    _clips.pop_back();
    _clipDirty = true;
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = getOutputWidth();
    height = getOutputHeight();
    if (!_renderer || width <= 0 || height <= 0)
        return false;
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (_surface) {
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
    _clipDirty = true;
    return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                                width * 4) == 0;
}

bool SdlRenderer::savePNG(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h))
        return false;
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
