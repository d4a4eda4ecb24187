#pragma once

namespace engine {
class Scene;
}

// A scene that shows the drawing pipeline: gradient, generated and sheet sprites, nine-slice
// panel, labels in several scripts and a clipped, slowly scrolling list.
engine::Scene* createDemoScene();
