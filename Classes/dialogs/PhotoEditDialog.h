#pragma once

#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "framework/ZUNInterface.h"

namespace engine {
class DrawNode;
class EventListenerCustom;
class Label;
}  // namespace engine
class WobleButton;

// The photos of "My pets", to change the set: the thumbnails in the set's order, five a row.
// The player chooses one (a tap, or the focus and Enter or the controller's A) and moves it a
// place earlier or later, replaces it with another picture or removes it; "Add photos" opens
// the platform's picture chooser. Every picture chosen goes through the crop step first.
class PhotoEditDialog : public Dialog, public ZUNGuiDelegate {
public:
    static constexpr int kCloseButton = ButtonTag::Close;
    static constexpr int kAddButton = ButtonTag::AddPhotos;
    static constexpr int kRemoveButton = ButtonTag::RemovePhoto;
    static constexpr int kReplaceButton = ButtonTag::ReplacePhoto;
    static constexpr int kEarlierButton = ButtonTag::MoveEarlier;
    static constexpr int kLaterButton = ButtonTag::MoveLater;
    static constexpr int kPhotoItem = ButtonTag::PhotoItem;
    // Tags of the platform's picture chooser: adding photos, or replacing the chosen one.
    static constexpr const char* kAddPicturesTag = "my_pets_add";
    static constexpr const char* kReplacePictureTag = "my_pets_replace";
    // The native alert said when no chooser could be opened.
    static constexpr const char* kNoChooserTag = "my_pets_no_chooser";

    static PhotoEditDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The chosen photo's id, or empty.
    const std::string& getSelected() const { return _selected; }
    // The thumbnail button of a photo, or null.
    engine::Node* photoItem(const std::string& id) const;

    void onEnter() override;
    void onExit() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    // The picture chooser's answer.
    void onDialogButtonClick(const char* tag, int buttonIndex, const char* text) override;

private:
    PhotoEditDialog() = default;
    // Lays out the thumbnails, the count and the state of the buttons from the set as stored.
    void refresh();
    void addActionButtons();
    void choose(const std::string& id);
    void askForPictures(bool replacing);

    engine::Node* _panel = nullptr;
    engine::Node* _grid = nullptr;
    engine::Label* _count = nullptr;
    engine::DrawNode* _ring = nullptr;
    WobleButton* _add = nullptr;
    WobleButton* _remove = nullptr;
    WobleButton* _replace = nullptr;
    WobleButton* _earlier = nullptr;
    WobleButton* _later = nullptr;
    std::string _selected;
    // The photo a replacing chooser was opened for.
    std::string _replacing;
    engine::EventListenerCustom* _changedListener = nullptr;  // retained
};
