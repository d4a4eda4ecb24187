#pragma once

namespace engine {
class Node;
}

// The running game's view took a frame of another shape: the layout values follow it (the art
// stays as loaded), the menu and the board lay themselves out for the new shape, and every other
// dialog in the holder keeps its shape, centred in the new safe rectangle.
void followViewShape(engine::Node* dialogHolder);
