#pragma once

#include <deque>
#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "photos/PhotoLibrary.h"

namespace engine {
class DrawNode;
class Sprite;
}  // namespace engine

// The step before a photo joins "My pets": the picture with the square that becomes the card.
// The player moves the square by dragging it, with the arrow keys or the controller's D-pad,
// then saves or cancels. Pictures offered while one is shown wait their turn; a picture that is
// refused says why in an alert and the next one follows.
class PhotoCropDialog : public Dialog {
public:
    static constexpr int kSaveButton = ButtonTag::SavePhoto;
    static constexpr int kCancelButton = ButtonTag::CancelPhoto;
    // Tag of the preview sprite, and of the native alert that says why a picture was refused.
    static constexpr int kPreviewTag = 20299;
    static constexpr const char* kRefusedAlertTag = "photo_refused";

    // Offers a picture file to "My pets" over the front dialog `opener`: the crop step opens, or
    // the picture waits behind the one shown. With `replacing` set, the saved photo takes that
    // photo's place.
    static void offerPhotoFile(Dialog* opener, const std::string& path,
                               const std::string& replacing = {});

    static PhotoCropDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The square's offset from the picture's centre, in pixels of the upright picture.
    CropOffset getOffset() const { return _offset; }
    const PreparedPhoto& getPhoto() const { return _photo.photo; }
    int waitingCount() const { return static_cast<int>(_waiting.size()); }
    // Moves the square by picture pixels, kept inside the picture.
    void moveSquare(int dx, int dy);

    bool takeKey(engine::EventKeyboard::KeyCode key) override;
    void onEnter() override;
    void onExit() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    struct Offered {
        std::string path;
        std::string replacing;
    };
    struct Shown {
        PreparedPhoto photo;
        std::string replacing;
    };

    PhotoCropDialog() = default;
    // Prepares waiting pictures until one can be shown; false when none is left.
    bool takeNextPicture();
    void showPicture();
    void drawSquare();
    void addDragListener();
    // Stores the shown picture (or leaves it out), tells the screens, then shows the next one
    // or closes.
    void finishPicture(bool save);

    std::deque<Offered> _waiting;
    Shown _photo;
    CropOffset _offset;
    engine::Node* _panel = nullptr;
    engine::Sprite* _preview = nullptr;
    engine::DrawNode* _square = nullptr;
    // The preview sprite's units per picture pixel.
    float _previewScale = 1.f;
    // The drag: where it began in the preview and the offset then.
    engine::Vec2 _dragStart;
    CropOffset _dragStartOffset;
    engine::EventListenerTouchOneByOne* _dragListener = nullptr;  // retained
};
