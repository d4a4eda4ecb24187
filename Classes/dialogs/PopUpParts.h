#pragma once

#include <string>

#include "engine/math/Geometry.h"
#include "engine/ui/Widget.h"

namespace engine {
class Node;
class Scale9Sprite;
class ParticleSystemQuad;
}  // namespace engine
class LabelCounter;
class WobleButton;

// Pieces shared by the economy pop-ups and screens: the framed panel, the close button in its
// corner, the balance blocks (a counting label with its icon) and the particle effects.
namespace PopUpParts {

// Tags of a balance block's children.
constexpr int kCounterTag = 25005;
constexpr int kIconTag = 25000;
// The panel's particle batch node and the effect inside it.
constexpr int kParticleGroupTag = 8011;
constexpr int kParticleEffectTag = 8001;

// A nine-slice sprite of the sheet frame, widthSafe x heightSafe of the safe area, whose caps
// are w/2.5 left and right and h/2.68 top and bottom of the frame's picture size (w, h).
engine::Scale9Sprite* createPanel(const std::string& frame, float widthSafe, float heightSafe);

// A sheet-frame button in the panel's top-right corner (0.085 and 0.087 safe width in from
// the corner), z 2, tag 20208. disabled may be empty.
WobleButton* addCloseButton(engine::Node* panel, const std::string& normal,
                            const std::string& disabled,
                            engine::ui::Widget::ccWidgetTouchCallback callback);

// A block widthSafe x heightSafe (anchor middle) holding a counting label "0" in the store font
// (scale 0.9, anchor middle-right, tag 25005) and the icon frame (anchor middle-left, tag 25000)
// both at the block's right middle. Added to parent with the tag.
engine::Node* addCounterBlock(engine::Node* parent, int tag, float widthSafe, float heightSafe,
                              const std::string& icon);
// The counting label of a block, or null.
LabelCounter* getCounter(engine::Node* parent, int blockTag);

// A captioned button of a result panel: 0.45 of the panel's width by 0.14 safe width, its centre
// at relX and 0.9 of its own height above the panel's lower edge, the title in the button font at
// 32 x ptmscale. disabled may be empty. Added to the panel at z 1.
WobleButton* addPanelTextButton(engine::Node* panel, const std::string& normal,
                                const std::string& disabled, int tag, const std::string& title,
                                float relX, engine::ui::Widget::ccWidgetTouchCallback callback);

// A particle effect of the description on the panel's batch node (tag 8011, z 5, created from
// the effect's texture with room for 500 particles when missing), tag 8001, removed when it
// finishes, particles 0.03 safe width, at the panel's top middle (0.5, 0.9). Null when the
// description cannot be loaded.
engine::ParticleSystemQuad* addPanelEffect(engine::Node* panel, const std::string& description);

}  // namespace PopUpParts
