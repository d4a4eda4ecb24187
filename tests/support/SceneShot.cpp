/*
 * Draws a node tree into an off-screen renderer for one frame and hands the renderer, with its
 * picture, to the caller.
 */
#include "tests/support/SceneShot.h"

#include <SDL.h>

#include "engine/base/GLView.h"
#include "engine/scene/Node.h"

namespace testsupport {

std::unique_ptr<engine::SdlRenderer> drawOffscreen(engine::Node* root, int width, int height,
                                                   bool gl) {
    if (root == nullptr)
        return nullptr;
    if (gl && !SDL_WasInit(SDL_INIT_VIDEO)) {
        // SDL reads the hint when it creates a renderer, so it is set beforehand. Video that is
        // already running is left alone, hint included.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    auto renderer = gl ? engine::SdlRenderer::createOffscreen(width, height, true)
                       : engine::SdlRenderer::createSoftware(width, height);
    if (!renderer)
        return nullptr;
    engine::GLView view(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    renderer->setView(&view);
    renderer->setClearColor(engine::Color4B(0, 0, 0, 255));
    renderer->beginFrame();
    // Starting from the identity leaves out the transforms of any parents of root.
    root->visit(renderer.get(), engine::AffineTransform::identity());
    renderer->endFrame();
    // The picture is kept; the view ends here.
    renderer->setView(nullptr);
    return renderer;
}

}  // namespace testsupport
