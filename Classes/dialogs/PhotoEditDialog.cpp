/*
 * Shows the stored photo set as a grid and lets the player change it. The content is built over
 * several updateme calls, after which refresh redraws everything from storage. A tap loads the set
 * afresh, changes it and announces the change; the listener registered in onEnter answers with
 * another refresh, so the edits don't touch the grid themselves. The selection is held as a photo
 * id, which lets it survive reordering. Chosen pictures are passed on to PhotoCropDialog, so this
 * dialog adds nothing to the set directly.
 */
#include "dialogs/PhotoEditDialog.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/PhotoCropDialog.h"
#include "dialogs/PopUpParts.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "framework/NodeTags.h"
#include "gfxextensions/ZunNode.h"
#include "photos/MyPetsSet.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

namespace {
// Five cells of 0.175 take 0.875 of the panel's width, leaving 0.0625 free on either side. Raising
// either number needs the other checked, or the grid runs over the edge.
constexpr int kColumns = 5;
// The grid's cell, as a share of the panel's width, and the thumbnail within it.
constexpr float kCell = 0.175f;
constexpr float kThumb = 0.9f;
// Height of the grid's upper edge as a share of the panel, measured from the bottom; rows go down
// from here.
constexpr float kGridTop = 0.8f;
const engine::Color4F kRingColour(0.94f, 0.42f, 0.33f, 1.f);
}  // namespace

PhotoEditDialog* PhotoEditDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new PhotoEditDialog(), target, callback, tag);
}

void PhotoEditDialog::onEnter() {
    Dialog::onEnter();
    // The null check keeps a second onEnter without an onExit from registering twice. The extra
    // retain keeps the pointer usable until onExit hands it back.
    if (!_changedListener) {
        _changedListener =
            engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                kMyPetsChangedEvent, [this](engine::EventCustom*) { refresh(); });
        _changedListener->retain();
    }
    scheduleContentBuild();
}

void PhotoEditDialog::onExit() {
    if (_changedListener) {
        // Removed before the release, since the dispatcher needs a live listener. The callback
        // captures `this`, so it must not outlast the dialog's time on screen. Clearing the
        // pointer lets a later onEnter register again.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(
            _changedListener);
        _changedListener->release();
        _changedListener = nullptr;
    }
    Dialog::onExit();
}

void PhotoEditDialog::updateme(float) {
    // One step runs per call, spreading the work out. The panel comes first because the later
    // steps hang their parts on it; if it can't be made, they skip their work and the build still
    // finishes.
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            _panel = PopUpParts::addCentredPanel(this,
                                                 PopUpParts::createPanel("dialogbg2", 0.92f, 0.8f));
            break;
        case 2:
            if (_panel) {
                PopUpParts::addPlainCloseButton(_panel, touchHandler());
                const float width = _panel->getContentSize().width;
                if (auto* title = engine::Label::createWithBMFont(
                        "fonts/store.fnt", Translation::text(TextId::EditPhotos),
                        engine::TextHAlignment::CENTER)) {
                    _panel->addChild(title, 2);
                    ZunNode::setPositionRelative(title, 0.5f, 0.92f);
                    // Clear of the close button in the corner.
                    ZunNode::fitWidth(title, 0.6f * width);
                }
                // Created empty; refresh writes the number once the set is loaded.
                _count = engine::Label::createWithBMFont("fonts/store.fnt", "",
                                                         engine::TextHAlignment::CENTER);
                if (_count) {
                    _count->setScale(0.6f);
                    _panel->addChild(_count, 2);
                    ZunNode::setPositionRelative(_count, 0.5f, 0.855f);
                }
                // The wrap width is in unscaled units, hence the division by the 0.6 scale set
                // below. On a panel 600 wide it is 850, which appears as 510, or 0.85 of the
                // panel.
                if (auto* hint = engine::Label::createWithBMFont(
                        "fonts/store.fnt", Translation::text(TextId::EditPhotosHint),
                        engine::TextHAlignment::CENTER, static_cast<int>(0.85f * width / 0.6f))) {
                    hint->setScale(0.6f);
                    _panel->addChild(hint, 2);
                    ZunNode::setPositionRelative(hint, 0.5f, 0.37f);
                }
            }
            break;
        case 3:
            // The buttons must exist before refresh, which decides which of them are enabled.
            addActionButtons();
            refresh();
            finishContentBuild();
            return;
        default:
            return;
    }
    ++_buildStep;
}

void PhotoEditDialog::addActionButtons() {
    if (!_panel)
        return;
    const engine::Size size = _panel->getContentSize();
    // Widths are shares of the panel, while the height follows the safe screen width. The title is
    // fitted after the button has its size, to 86% of the button's width. A button that can't be
    // made stays null, which refresh tolerates.
    auto make = [&](const char* picture, int tag, int textId, float relX, float relY, float share) {
        WobleButton* button = createUiButton(
            picture, picture, "btnbgbw", engine::ui::TextureResType::PLIST, touchHandler(), tag,
            Translation::text(textId), "fonts/button.fnt", 26.f * ZunNode::getPtmScale());
        if (!button)
            return button;
        button->setContentSize(engine::Size(share * size.width, ZunNode::getWidthSafe(0.12f)));
        if (engine::Label* title = button->getTitleLabel())
            ZunNode::fitWidth(title, 0.86f * share * size.width);
        _panel->addChild(button, 2);
        ZunNode::setPositionRelative(button, relX, relY);
        return button;
    };
    // Moving, the two changes, then adding: one row each, left to right.
    _earlier = make("btnbg3off", kEarlierButton, TextId::MoveEarlier, 0.27f, 0.27f, 0.42f);
    _later = make("btnbg3off", kLaterButton, TextId::MoveLater, 0.73f, 0.27f, 0.42f);
    _replace = make("btnbg3off", kReplaceButton, TextId::ReplacePhoto, 0.27f, 0.17f, 0.42f);
    _remove = make("btnbg1off", kRemoveButton, TextId::RemovePhoto, 0.73f, 0.17f, 0.42f);
    _add = make("btnbg4off", kAddButton, TextId::AddPhotos, 0.5f, 0.065f, 0.6f);
}

// Works because refresh names each thumbnail button with its photo's id. Null before the first
// grid exists or when that button could not be made.
engine::Node* PhotoEditDialog::photoItem(const std::string& id) const {
    return _grid ? _grid->getChildByName(id) : nullptr;
}

void PhotoEditDialog::refresh() {
    // The change event can arrive before the build has made the panel; the last build step calls
    // refresh anyway.
    if (!_panel)
        return;
    const PhotoLibrary photos = loadMyPets();
    // A reference into `photos`, so it is valid only as long as that local lives.
    const std::vector<std::string>& ids = photos.photoIds();
    // The chosen photo may have been removed or replaced since the last refresh; a stale id must
    // not keep the buttons enabled.
    if (std::find(ids.begin(), ids.end(), _selected) == ids.end())
        _selected.clear();

    // The grid is rebuilt whole. The old ring was its child and goes with it, so `_ring` is
    // cleared below to avoid a dangling pointer.
    if (_grid)
        _grid->removeFromParent();
    _grid = engine::Node::create();
    _panel->addChild(_grid, 2);
    _ring = nullptr;
    const engine::Size size = _panel->getContentSize();
    const float cell = kCell * size.width;
    const float left = (size.width - kColumns * cell) / 2.f;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string thumbnail = photos.thumbnailPath(ids[i]);
        WobleButton* item =
            createUiButton(thumbnail, thumbnail, "", engine::ui::TextureResType::LOCAL,
                           touchHandler(), kPhotoItem);
        // A thumbnail that can't be loaded leaves its cell empty; the others keep their places
        // because the position comes from `i`.
        if (!item)
            continue;
        item->setScale9Enabled(false);
        item->setContentSize(engine::Size(kThumb * cell, kThumb * cell));
        item->setName(ids[i]);
        // Index 7 gives column 2, row 1: its centre lies 2.5 cells from `left` and 1.5 cells below
        // the grid's top.
        const int column = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        item->setPosition(left + (column + 0.5f) * cell,
                          kGridTop * size.height - (row + 0.5f) * cell);
        _grid->addChild(item, 1);
    }
    if (engine::Node* chosen = photoItem(_selected)) {
        _ring = engine::DrawNode::create();
        const float half = 0.5f * cell;
        const engine::Vec2 at = chosen->getPosition();
        const engine::Vec2 corners[4] = {
            at + engine::Vec2(-half, -half), at + engine::Vec2(half, -half),
            at + engine::Vec2(half, half), at + engine::Vec2(-half, half)};
        // The modulo joins the last corner to the first, closing the square.
        for (int c = 0; c < 4; ++c)
            _ring->drawSegment(corners[c], corners[(c + 1) % 4], 0.035f * cell, kRingColour);
        _grid->addChild(_ring, 2);
    }

    if (_count) {
        char text[128];
        // The translated text is the format and must take exactly one int. Output beyond the
        // buffer is cut off.
        std::snprintf(text, sizeof(text), Translation::text(TextId::PhotoCount),
                      photos.photoCount());
        _count->setString(text);
    }
    const auto found = std::find(ids.begin(), ids.end(), _selected);
    const bool chosen = found != ids.end();
    auto enable = [](WobleButton* button, bool on) {
        if (!button)
            return;
        button->setBright(on);
        button->setEnabled(on);
    };
    // `chosen` is tested first so that `found + 1` is never formed from the end iterator. With the
    // first of three photos chosen, earlier is off and later is on.
    enable(_earlier, chosen && found != ids.begin());
    enable(_later, chosen && found + 1 != ids.end());
    enable(_replace, chosen);
    enable(_remove, chosen);
    enable(_add, photos.photoCount() < kMaxPhotos);
}

void PhotoEditDialog::choose(const std::string& id) {
    // Tapping the chosen photo again clears the choice.
    _selected = _selected == id ? std::string() : id;
    refresh();
}

void PhotoEditDialog::askForPictures(bool replacing) {
    const int room = kMaxPhotos - loadMyPets().photoCount();
    // Remembered now, because the answer comes later and the selection may have changed by then. A
    // replacement leaves the count as it is, so it asks for one picture even when the set is full.
    _replacing = replacing ? _selected : std::string();
    ZUNInterface::pickPictures(replacing ? kReplacePictureTag : kAddPicturesTag,
                               Translation::text(TextId::ChoosePhotosTitle), replacing ? 1 : room,
                               this);
}

void PhotoEditDialog::onDialogButtonClick(const char* tag, int buttonIndex, const char* text) {
    const std::string which = tag;
    // Answers to other dialogs that share this delegate are ignored.
    if (which != kAddPicturesTag && which != kReplacePictureTag)
        return;
    if (buttonIndex == ZUNPictures::kUnavailable) {
        ZUNInterface::showDialog(kNoChooserTag, Translation::text(TextId::PhotoRefusedTitle),
                                 Translation::text(TextId::NoPhotoChooser),
                                 Translation::text(TextId::Ok), nullptr);
        return;
    }
    const std::string replacing = which == kReplacePictureTag ? _replacing : std::string();
    // The answer is a list of paths in one string. Empty entries are skipped, and an empty answer
    // offers nothing.
    std::istringstream lines(text);
    std::string path;
    bool first = true;
    while (std::getline(lines, path, ZUNPictures::kSeparator)) {
        if (path.empty())
            continue;
        // A replacement takes one picture; more are ignored.
        if (!replacing.empty() && !first)
            break;
        PhotoCropDialog::offerPhotoFile(this, path, replacing);
        first = false;
    }
}

void PhotoEditDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide ||
        state == DialogState::Activate)
        setDialogTouchEnabled(true, 0.1f);
}

void PhotoEditDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    // Taps during closing are dropped, so an edit or a second close can't start then.
    if (!node || getState() == DialogState::Close)
        return;
    SndProcessor::getInstance()->playClick();
    PhotoLibrary photos = loadMyPets();
    switch (node->getTag()) {
        case kPhotoItem:
            choose(node->getName());
            return;
        case kEarlierButton:
        case kLaterButton:
            // The id stays selected after the move, so repeated taps carry the same photo further.
            // Nothing is announced if the move is refused.
            if (photos.movePhoto(_selected, node->getTag() == kEarlierButton ? -1 : 1))
                announceMyPetsChanged();
            return;
        case kRemoveButton:
            // Called while `photos` still holds the photo, before removePhoto takes it out.
            forgetMyPetsPictures(photos, _selected);
            if (photos.removePhoto(_selected))
                announceMyPetsChanged();
            return;
        case kReplaceButton:
            // An empty id would make the chooser's answer count as an addition instead of a
            // replacement.
            if (!_selected.empty())
                askForPictures(true);
            return;
        case kAddButton:
            askForPictures(false);
            return;
        case kCloseButton:
            setStates(DialogState::Close, DialogState::Close);
            setPositions(DialogPosition::Current, DialogPosition::Above);
            run();
            return;
        default:
            return;
    }
}
