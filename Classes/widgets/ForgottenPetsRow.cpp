#include "widgets/ForgottenPetsRow.h"

#include <algorithm>
#include <string>

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/CardFaces.h"
#include "photos/MyPetsSet.h"

namespace {

const engine::Color3B kCountColor(255, 80, 80);
// Pairs enough to take every photo of the player's set.
constexpr int kEveryPhoto = 1 << 16;

// The picture of a pet: its set's sheet is read when no board of it was played in this run;
// the player's own photos become pictures again from the save folder.
engine::Node* petPicture(const ForgottenPet& pet) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    if (!cache->getSpriteFrameByName(pet.face)) {
        if (isMyPetsSet(pet.setId))
            myPetsCardFaces(kEveryPhoto);
        else
            cache->addSpriteFramesWithFile(cardSheetName(pet.setId));
    }
    engine::Node* picture = cache->getSpriteFrameByName(pet.face)
                                ? engine::Sprite::createWithSpriteFrameName(pet.face)
                                : nullptr;
    return picture ? picture : engine::Node::create();
}

}  // namespace

namespace ForgottenPetsRow {

void add(engine::Node* parent, const std::vector<ForgottenPet>& pets, const engine::Rect& area,
         int firstTag) {
    if (pets.empty())
        return;
    // Five places across the area; a picture takes the upper part of its place, its count the
    // lower.
    const float cell = area.size.width / 5.f;
    const float side = std::min(0.8f * cell, 0.7f * area.size.height);
    const float countHeight = 0.27f * area.size.height;
    const float first = area.getMidX() - 0.5f * cell * static_cast<float>(pets.size() - 1);
    const float y = area.getMaxY() - 0.5f * side;
    for (size_t i = 0; i < pets.size(); ++i) {
        engine::Node* picture = petPicture(pets[i]);
        const engine::Size size = picture->getContentSize();
        const float largest = std::max(size.width, size.height);
        if (largest > 0.f)
            picture->setScale(side / largest);
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        picture->setPosition(engine::Vec2(first + cell * static_cast<float>(i), y));
        parent->addChild(picture, 1, firstTag + static_cast<int>(i));
        engine::Label* count =
            engine::Label::createWithBMFont("fonts/button.fnt", "x" + std::to_string(pets[i].count),
                                            engine::TextHAlignment::CENTER);
        if (!count)
            continue;
        count->setColor(kCountColor);
        count->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        const float height = count->getContentSize().height;
        const float scale = height > 0.f ? countHeight / height : 1.f;
        count->setScale(scale / std::max(0.01f, picture->getScale()));
        picture->addChild(count, 2, kCountTag);
        count->setPosition(engine::Vec2(0.5f * size.width, -0.02f * size.height));
    }
}

}  // namespace ForgottenPetsRow
