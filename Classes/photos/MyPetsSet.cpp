/*
 * Links the photos in the save folder to the engine's events and caches, so that they can serve as
 * card faces. Each query reads the library from disk again instead of keeping a shared copy. Faces
 * enter the frame cache under a name built from the photo id, and forgetting a photo rebuilds the
 * same name and paths to remove them.
 */
#include "photos/MyPetsSet.h"

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "photos/PhotoCard.h"

void announceMyPetsChanged() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kMyPetsChangedEvent,
                                                                               nullptr);
}

// The keys depend only on the folder and the id, so this works whether or not the index still
// lists the photo.
void forgetMyPetsPictures(const PhotoLibrary& photos, const std::string& id) {
    if (id.empty())
        return;
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("mypets_" + id);
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (const PhotoCardClass& c : kPhotoCardClasses)
        textures->removeTextureForKey(photos.cardPath(id, c.directory));
    textures->removeTextureForKey(photos.thumbnailPath(id));
}

PhotoLibrary loadMyPets() {
    PhotoLibrary photos(engine::FileUtils::getInstance()->getWritablePath() + "mypets/");
    photos.load();
    return photos;
}

int myPetsPhotosNeeded(int boardSize) {
    return loadMyPets().photosNeeded(boardSize);
}

std::vector<std::string> myPetsCardFaces(int pairs) {
    const PhotoLibrary photos = loadMyPets();
    std::string directory =
        engine::UserDefault::getInstance()->getStringForKey("_resolution_name", "d3");
    // Any value outside d1 to d5 falls back to d3, so the path always names a class for which
    // cards are written.
    if (directory.size() != 2 || directory[0] != 'd' || directory[1] < '1' || directory[1] > '5')
        directory = "d3";
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    std::vector<std::string> faces;
    for (const std::string& id : photos.photoIds()) {
        // Each photo adds two entries, so a board of 6 pairs stops at 12 names.
        if (static_cast<int>(faces.size()) >= pairs * 2)
            break;
        const std::string name = "mypets_" + id;
        // The texture cache holds each picture once; the frame is made afresh over it.
        engine::Texture2D* texture =
            engine::TextureCache::getInstance()->addImage(photos.cardPath(id, directory));
        // A picture that does not load is passed over and a later photo takes its place.
        if (!texture)
            continue;
        const engine::Size size = texture->getContentSize();
        frames->addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, size.width, size.height)),
            name);
        faces.push_back(name);
        faces.push_back(name);
    }
    return faces;
}
