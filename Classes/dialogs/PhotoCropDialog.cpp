/*
 * Lets the player choose the square part of a photo, by dragging or with the arrow keys, and saves
 * it to the photo set. offerPhotoFile is the way in: it queues a file on the open dialog or makes
 * a new one, and takeNextPicture goes through the queue until a file can be used. showPicture and
 * drawSquare show that photo, and _offset, counted in pixels of the full picture, holds the
 * choice. finishPicture saves or drops it, then goes on with the next file in the same dialog or
 * closes.
 */
#include "dialogs/PhotoCropDialog.h"

#include <algorithm>
#include <cmath>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/PopUpParts.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/NodeTags.h"
#include "framework/ZUNInterface.h"
#include "gfxextensions/ZunNode.h"
#include "photos/MyPetsSet.h"
#include "widgets/WobleButton.h"

namespace {
// The preview is made at most this many pixels on its longer side: enough for the screen,
// small next to a photo of many megapixels.
constexpr int kPreviewMaxSide = 640;
// The room of the preview on the panel, as fractions of the panel's size.
constexpr float kPreviewWidth = 0.84f;
constexpr float kPreviewHeight = 0.46f;
// At its tallest the preview reaches from 0.33 to 0.79 of the panel's height, which leaves it
// between the hint at 0.25 and the title at 0.9.
constexpr float kPreviewCentreY = 0.56f;
// One arrow press moves the square this share of the picture's shorter side.
constexpr float kKeyStep = 0.05f;

// A picture of 4000 x 3000 gets the scale 0.16 and becomes 640 x 480. The lower limit of 1 matters
// for very narrow pictures: 3000 x 1 would otherwise round to a height of 0.
RgbaImage previewOf(const RgbaImage& picture) {
    const int longer = std::max(picture.width, picture.height);
    if (longer <= kPreviewMaxSide)
        return picture;
    const float scale = static_cast<float>(kPreviewMaxSide) / longer;
    return scalePhoto(picture, std::max(1, static_cast<int>(std::lround(picture.width * scale))),
                      std::max(1, static_cast<int>(std::lround(picture.height * scale))));
}
}  // namespace

// An empty `replacing` means a new photo, otherwise it names the photo to be replaced. While a
// crop dialog is open the file only joins its queue, so several files come up one after the other.
// A dialog that is already closing would no longer reach its queue, so a new one is made.
void PhotoCropDialog::offerPhotoFile(Dialog* opener, const std::string& path,
                                     const std::string& replacing) {
    if (!opener)
        return;
    auto* crop = dynamic_cast<PhotoCropDialog*>(opener->getDialogByTag(DialogTag::PhotoCropDialog));
    if (crop && crop->getState() != DialogState::Close) {
        crop->_waiting.push_back({path, replacing});
        return;
    }
    crop = PhotoCropDialog::create(opener->getTarget(), opener->getCallback(),
                                   DialogTag::PhotoCropDialog);
    if (!crop)
        return;
    crop->_waiting.push_back({path, replacing});
    // A picture is taken before the dialog is shown. If the file is refused there is nothing to
    // crop, and the dialog is removed without having run.
    if (!crop->takeNextPicture()) {
        crop->removeFromParent();
        return;
    }
    crop->setStates(DialogState::Show, DialogState::Show);
    crop->setPositions(DialogPosition::Below, DialogPosition::Origin);
    // The opener sleeps while the crop dialog is up and wakes when it is gone.
    crop->setPreDeactivateTags(opener->getTag());
    crop->setPostActivateTags(opener->getTag());
    crop->run();
}

PhotoCropDialog* PhotoCropDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new PhotoCropDialog(), target, callback, tag);
}

// Takes files from the front of the queue until one can be used, and tells the player about each
// one refused on the way. True means _photo and _offset are ready for showPicture; false means the
// queue is empty.
bool PhotoCropDialog::takeNextPicture() {
    while (!_waiting.empty()) {
        // A copy, because pop_front destroys the element it was read from.
        const Offered next = _waiting.front();
        _waiting.pop_front();
        // Loaded again for each file, since saving the previous picture may have changed the
        // number of photos.
        PhotoLibrary photos = loadMyPets();
        PreparedPhoto photo;
        // The limit counts for new photos only: a replacement leaves the number as it is, so it is
        // still possible in a full set.
        if (next.replacing.empty() && photos.photoCount() >= kMaxPhotos)
            photo.error = PhotoError::SetFull;
        else
            photo = photos.preparePhotoFile(next.path, next.replacing);
        if (photo.ok()) {
            _photo = {std::move(photo), next.replacing};
            // Offset zero is the square in the middle of the picture; a choice made for the
            // previous photo must not carry over.
            _offset = {};
            return true;
        }
        ZUNInterface::showDialog(kRefusedAlertTag, Translation::text(TextId::PhotoRefusedTitle),
                                 Translation::text(photoErrorTextId(photo.error)),
                                 Translation::text(TextId::Ok), nullptr);
    }
    return false;
}

void PhotoCropDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

void PhotoCropDialog::onExit() {
    // The listener was retained in addDragListener, so it is taken out of the dispatcher and then
    // released. Its callbacks hold a plain `this` and must not outlive the dialog.
    if (_dragListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_dragListener);
        _dragListener->release();
        _dragListener = nullptr;
    }
    Dialog::onExit();
}

void PhotoCropDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            _panel = PopUpParts::addCentredPanel(this,
                                                 PopUpParts::createPanel("dialogbg2", 0.92f, 0.8f));
            break;
        case 2:
            if (_panel) {
                const float width = _panel->getContentSize().width;
                if (auto* title = engine::Label::createWithBMFont(
                        "fonts/store.fnt", Translation::text(TextId::PhotoCropTitle),
                        engine::TextHAlignment::CENTER)) {
                    _panel->addChild(title, 2);
                    ZunNode::setPositionRelative(title, 0.5f, 0.9f);
                    ZunNode::fitWidth(title, 0.8f * width);
                }
                // The wrap width is divided by the scale set below: on a panel 600 wide the lines
                // break at 850, which at 0.6 is 510 on the panel, or 0.85 of its width.
                if (auto* hint = engine::Label::createWithBMFont(
                        "fonts/store.fnt", Translation::text(TextId::PhotoCropHint),
                        engine::TextHAlignment::CENTER, static_cast<int>(0.85f * width / 0.6f))) {
                    hint->setScale(0.6f);
                    _panel->addChild(hint, 2);
                    ZunNode::setPositionRelative(hint, 0.5f, 0.25f);
                }
            }
            break;
        case 3:
            showPicture();
            addDragListener();
            break;
        case 4:
            if (_panel) {
                PopUpParts::addPanelTextButton(_panel, "btnbg3off", "", kCancelButton,
                                               Translation::text(TextId::Cancel), 0.27f,
                                               touchHandler());
                PopUpParts::addPanelTextButton(_panel, "btnbg4off", "", kSaveButton,
                                               Translation::text(TextId::SavePhoto), 0.73f,
                                               touchHandler());
            }
            finishContentBuild();
            return;
        default:
            return;
    }
    ++_buildStep;
}

// Used by the build and again by finishPicture for each further photo. The old preview takes the
// square, its child, away with it, so both pointers are cleared before anything can return early.
void PhotoCropDialog::showPicture() {
    if (!_panel)
        return;
    if (_preview) {
        _preview->removeFromParent();
        _preview = nullptr;
        _square = nullptr;
    }
    const RgbaImage preview = previewOf(_photo.photo.picture);
    engine::Texture2D* texture =
        engine::Texture2D::createWithRGBA(preview.pixels.data(), preview.width, preview.height);
    _preview = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
    if (!_preview)
        return;
    // The sprite's own units per picture pixel (its size follows the content scale).
    const engine::Size shown = _preview->getContentSize();
    // Turns picture pixels into sprite units: a picture 4000 wide with a sprite 640 wide gives
    // 0.16. The fit to the panel is not part of it, because that scale sits on the sprite and
    // applies to its child, the square, as well.
    _previewScale = _photo.photo.picture.width > 0 ? shown.width / _photo.photo.picture.width : 1.f;
    const engine::Size room = _panel->getContentSize();
    // The tighter side decides, so the whole picture stays visible. A panel of 600 x 800 offers
    // 504 x 368; a sprite of 640 x 480 could take 0.79 by width but only 0.77 by height, and gets
    // 0.77.
    const float fit = std::min(kPreviewWidth * room.width / shown.width,
                               kPreviewHeight * room.height / shown.height);
    _preview->setScale(fit);
    _panel->addChild(_preview, 2, kPreviewTag);
    ZunNode::setPositionRelative(_preview, 0.5f, kPreviewCentreY);
    _square = engine::DrawNode::create();
    _preview->addChild(_square, 1);
    drawSquare();
}

// Draws everything anew from _offset, so it has to be called after each change of it. The side is
// the picture's shorter one, which leaves the square room to move along the longer side only.
void PhotoCropDialog::drawSquare() {
    if (!_square || !_preview)
        return;
    _square->clear();
    const RgbaImage& picture = _photo.photo.picture;
    const int side = std::min(picture.width, picture.height);
    const float s = _previewScale;
    // The square in the preview's units, y up from its bottom edge.
    const float w = picture.width * s;
    const float h = picture.height * s;
    // For 4000 x 3000 at 0.16 the square starts (4000 - 3000) / 2 = 500 pixels in, at 80 units; an
    // offset of 100 moves it to 96. It is 480 wide, so its right edge is then at 576 of 640.
    const float left = ((picture.width - side) / 2 + _offset.x) * s;
    const float top = ((picture.height - side) / 2 + _offset.y) * s;
    const float right = left + side * s;
    const float bottom = h - (top + side * s);
    const float upper = h - top;
    // What the card leaves out is shaded; the square has a white rim.
    const engine::Color4F shade(0.1f, 0.07f, 0.05f, 0.55f);
    // The left and right strips take the full height, the other two only the width of the square.
    // No strip overlaps another, which would show as a darker patch since the shade is half
    // transparent.
    _square->drawSolidRect(engine::Vec2(0, 0), engine::Vec2(left, h), shade);
    _square->drawSolidRect(engine::Vec2(right, 0), engine::Vec2(w, h), shade);
    _square->drawSolidRect(engine::Vec2(left, 0), engine::Vec2(right, bottom), shade);
    _square->drawSolidRect(engine::Vec2(left, upper), engine::Vec2(right, h), shade);
    // The rim grows with the preview, so it keeps its look after the fit: 640 units give about 5,
    // and small pictures get at least 1.5.
    const float rim = std::max(1.5f, 0.008f * std::max(w, h));
    const engine::Color4F white(1.f, 1.f, 1.f, 1.f);
    const engine::Vec2 corners[4] = {engine::Vec2(left, bottom), engine::Vec2(right, bottom),
                                     engine::Vec2(right, upper), engine::Vec2(left, upper)};
    for (int i = 0; i < 4; ++i)
        _square->drawSegment(corners[i], corners[(i + 1) % 4], rim, white);
}

// dx and dy are picture pixels with y downwards. The sum goes through clampCropOffset, the same
// limit a drag has, before it is stored.
void PhotoCropDialog::moveSquare(int dx, int dy) {
    const RgbaImage& picture = _photo.photo.picture;
    _offset = clampCropOffset(picture.width, picture.height, {_offset.x + dx, _offset.y + dy});
    drawSquare();
}

// True means the key was used, even when the square already stood at the edge. Before the build is
// done or while closing, the key is left to the caller.
bool PhotoCropDialog::takeKey(engine::EventKeyboard::KeyCode key) {
    using Key = engine::EventKeyboard::KeyCode;
    if (!isBuilt() || getState() == DialogState::Close)
        return false;
    const RgbaImage& picture = _photo.photo.picture;
    // A shorter side of 3000 gives steps of 150 pixels. Below 20 pixels the share would be cut to
    // 0 and the key would do nothing, hence the minimum of 1.
    const int step =
        std::max(1, static_cast<int>(kKeyStep * std::min(picture.width, picture.height)));
    switch (key) {
        case Key::LEFT:
            moveSquare(-step, 0);
            return true;
        case Key::RIGHT:
            moveSquare(step, 0);
            return true;
        case Key::UP:
            // Up is negative, because _offset counts rows downwards from the top of the picture.
            moveSquare(0, -step);
            return true;
        case Key::DOWN:
            moveSquare(0, step);
            return true;
        default:
            return false;
    }
}

// Runs once per dialog: the callbacks read _preview and _photo when they are called, so the same
// listener serves every later photo.
void PhotoCropDialog::addDragListener() {
    if (_dragListener || !_panel)
        return;
    _dragListener = engine::EventListenerTouchOneByOne::create();
    _dragListener->retain();
    _dragListener->setSwallowTouches(true);
    _dragListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // Returning false gives the touch up, so touches outside the picture remain free for
        // others. One that is accepted is swallowed.
        if (!_preview || !isBuilt() || getState() == DialogState::Close)
            return false;
        // In the sprite's own space its position and fit scale are already taken out, so the point
        // can be compared with the unscaled content size.
        const engine::Vec2 at = _preview->convertToNodeSpace(touch->getLocation());
        const engine::Size size = _preview->getContentSize();
        if (at.x < 0 || at.y < 0 || at.x > size.width || at.y > size.height)
            return false;
        // Each move is measured from this start and not from the move before. Rounding therefore
        // does not add up, and a finger that went past the edge finds the square again at the same
        // place.
        _dragStart = at;
        _dragStartOffset = _offset;
        return true;
    };
    _dragListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        if (!_preview)
            return;
        const engine::Vec2 at = _preview->convertToNodeSpace(touch->getLocation());
        // Preview space has y up; the picture's rows go down.
        const float dx = (at.x - _dragStart.x) / _previewScale;
        // Dividing by _previewScale turns sprite units into picture pixels: 16 units at 0.16 are
        // 100 pixels.
        const float dy = (_dragStart.y - at.y) / _previewScale;
        const RgbaImage& picture = _photo.photo.picture;
        _offset = clampCropOffset(picture.width, picture.height,
                                  {_dragStartOffset.x + static_cast<int>(std::lround(dx)),
                                   _dragStartOffset.y + static_cast<int>(std::lround(dy))});
        drawSquare();
    };
    // Nothing is left to do at the end, as each move has already stored its offset.
    _dragListener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    _dragListener->onTouchCancelled = [](engine::Touch*, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        _dragListener, _panel);
}

void PhotoCropDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, 0.1f);
}

void PhotoCropDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    // A further tap during the closing slide must not finish a picture again.
    if (!node || getState() == DialogState::Close)
        return;
    const int tag = node->getTag();
    if (tag != kSaveButton && tag != kCancelButton)
        return;
    SndProcessor::getInstance()->playClick();
    finishPicture(tag == kSaveButton);
}

// Saves the chosen part or drops the photo, then goes on with the queue in both cases. A failed
// save is reported and does not hold up the files behind it.
void PhotoCropDialog::finishPicture(bool save) {
    if (save) {
        PhotoLibrary photos = loadMyPets();
        // Pictures held for the old id and for the new one are dropped before the photo is
        // replaced, so neither is shown from an earlier state.
        if (!_photo.replacing.empty()) {
            forgetMyPetsPictures(photos, _photo.replacing);
            forgetMyPetsPictures(photos, _photo.photo.id);
        }
        const PhotoImportResult result =
            _photo.replacing.empty() ? photos.addPreparedPhoto(_photo.photo, _offset)
                                     : photos.replacePhoto(_photo.replacing, _photo.photo, _offset);
        if (!result.ok())
            ZUNInterface::showDialog(kRefusedAlertTag, Translation::text(TextId::PhotoRefusedTitle),
                                     Translation::text(photoErrorTextId(result.error)),
                                     Translation::text(TextId::Ok), nullptr);
        else
            announceMyPetsChanged();
    }
    // The decoded picture is let go before the next one is read.
    _photo = {};
    // The panel, buttons and drag listener stay; only the preview is exchanged.
    if (takeNextPicture()) {
        showPicture();
        return;
    }
    // The queue is empty, so the dialog goes back down, the way it came in.
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Below);
    run();
}
