#pragma once

namespace engine {
class Scene;
}

// The scene the program starts with. Until the game's own scene exists it is the engine demo.
engine::Scene* createFirstScene();
