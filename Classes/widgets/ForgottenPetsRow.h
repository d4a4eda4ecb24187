#pragma once

// The pictures of forgotten pets side by side, each with how often ("x3") under it, as the
// Progress page and the daily result show them.

#include <vector>

#include "engine/math/Geometry.h"
#include "game/ProgressSeries.h"

namespace engine {
class Node;
}  // namespace engine

namespace ForgottenPetsRow {

constexpr int kCountTag = 1;  // on a pet's picture: how often it was forgotten

// Adds the pets' pictures to parent, centred in `area` (parent's space), with tags firstTag + i.
// A pet whose picture is missing keeps its place and count.
void add(engine::Node* parent, const std::vector<ForgottenPet>& pets, const engine::Rect& area,
         int firstTag);

}  // namespace ForgottenPetsRow
