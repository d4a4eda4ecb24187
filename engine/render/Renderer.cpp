/*
 * Splits a quad into two triangles that share the edge between corners 1 and 2.
 */
#include "engine/render/Renderer.h"

namespace engine {

void Renderer::drawQuad(const Texture2D* texture, const Vertex2D quad[4]) {
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(texture, quad, 4, kIndices, 6);
}

}  // namespace engine
