#pragma once

// Pictures of what a test has on screen: the node tree drawn once off screen, for a PNG a
// person looks at and for pixel checks.

#include <memory>

#include "engine/render/SdlRenderer.h"

namespace engine {
class Node;
}  // namespace engine

namespace testsupport {

// Draws root (usually the running scene) once into an off-screen renderer of width x height
// pixels with a view of the same size, on a black background: in software, or with gl on the
// GL driver (SDL's video started when it is not). The renderer keeps the picture for savePNG
// and readPixels; null when none could be made.
std::unique_ptr<engine::SdlRenderer> drawOffscreen(engine::Node* root, int width = 1080,
                                                   int height = 1920, bool gl = false);

}  // namespace testsupport
