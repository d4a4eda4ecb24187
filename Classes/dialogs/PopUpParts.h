#pragma once

#include <string>

#include "engine/math/Geometry.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Node;
class Scale9Sprite;
class ParticleSystemQuad;
}  // namespace engine
class Dialog;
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
// The header picture that showHeaderLater adds to a panel.
constexpr int kPanelHeaderTag = 21070;

// A nine-slice sprite of the sheet frame, widthSafe x heightSafe of the safe area, whose caps
// are w/2.5 left and right and h/2.68 top and bottom of the frame's picture size (w, h).
engine::Scale9Sprite* createPanel(const std::string& frame, float widthSafe, float heightSafe);
// The same panel, or an empty one of that size when the frame is missing, for screens whose
// buttons must stay reachable without the picture.
engine::Scale9Sprite* createPanelOrBlank(const std::string& frame, float widthSafe,
                                         float heightSafe);
// Puts a pop-up's panel into its dialog: z 1, the panel tag, centred. Returns the panel; a null
// panel adds nothing and gives null.
engine::Node* addCentredPanel(engine::Node* dialog, engine::Node* panel);

// The pop-ups' header: half a second later the picture (an image file, or with fromFrame a
// sheet frame) springs onto the panel's top middle (0.5, 0.98), z 100, with the header sound.
// Nothing appears when the picture is missing.
void showHeaderLater(engine::Node* panel, const std::string& picture, bool fromFrame = false);

// A sheet-frame button in the panel's top-right corner (0.085 and 0.087 safe width in from
// the corner), z 2, tag 20208. disabled may be empty.
WobleButton* addCloseButton(engine::Node* panel, const std::string& normal,
                            const std::string& disabled,
                            engine::ui::Widget::ccWidgetTouchCallback callback);

// The plain close button of a pop-up: "btnclose1off" as above, drawn at its picture's size
// (no nine-slice stretching). A null panel gets none.
WobleButton* addPlainCloseButton(engine::Node* panel,
                                 engine::ui::Widget::ccWidgetTouchCallback callback);

// A block widthSafe x heightSafe (anchor middle) holding the icon frame (anchor middle-right,
// tag 25000) at the block's right middle and, left of it, a counting label "0" in the store font
// (scale 0.9, anchor middle-right, tag 25005) that shrinks rather than leave the block. Added
// to parent with the tag.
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

// A result pop-up over the board goes back to the main menu: it closes, the board closes
// behind it and the menu shows again.
void closeResultToMenu(Dialog* result);

// A caption at `scale` in a room `room` wide: a text of several words wider than the room goes
// on more lines between its words; a single word, or a line still too wide, shrinks to the room
// rather than breaking inside a word.
void fitCaption(engine::Label* caption, float scale, float room);

// One line of text on a panel: the bitmap font, centred at `at` (fractions of the panel), at
// `scale`, shrunk to `widthFraction` of the panel's width when longer (z 1, the tag). Null when
// the font is missing.
engine::Label* addPanelLabel(engine::Node* panel, const char* font, const std::string& text,
                             int tag, float scale, const engine::Vec2& at,
                             float widthFraction = 0.86f);

// What a claim or a purchase just gave or cost, on the panel: the signed amount ("+100",
// "-200") in the store font, green for a gain and red for a cost, with its icon frame to the right,
// centred at relPosition of the panel (z 50, tag kAmountTag). It springs in, floats up a little and
// fades out after kAmountSeconds, then removes itself; with reduced motion it only appears and
// fades.
constexpr int kAmountTag = 25090;
constexpr float kAmountSeconds = 1.6f;
engine::Node* showAmount(engine::Node* panel, int amount, const std::string& icon,
                         const engine::Vec2& relPosition);

// A particle effect of the description, removed when it finishes, in the panel's batch node
// groupTag (created at groupZ from the effect's texture with room for 500 particles when
// missing), with effectTag, at position in the panel. Null when the description cannot be
// loaded.
engine::ParticleSystemQuad* addEffectToPanel(engine::Node* panel, const std::string& description,
                                             int groupTag, int groupZ, int effectTag,
                                             const engine::Vec2& position);
// The economy pop-ups' effect: on the batch node 8011 at z 5, tag 8001, particles 0.03 safe
// width, at the panel's top middle (0.5, 0.9).
engine::ParticleSystemQuad* addPanelEffect(engine::Node* panel, const std::string& description);

}  // namespace PopUpParts
