#pragma once

#include <string>
#include <vector>

#include "photos/PhotoLibrary.h"

// The "My pets" card set: its back and set icon are packaged like every set's; its faces are the
// player's own photos in the save folder. It is free and needs no buying; a game of it books
// energy, coins and trophies like any other set. The daily board never uses it.
constexpr int kMyPetsSetId = 9;

inline bool isMyPetsSet(int setId) {
    return setId == kMyPetsSetId;
}

// The custom event sent after a photo of the set was added, replaced, moved or removed; the
// screens that show the set refresh on it.
constexpr const char* kMyPetsChangedEvent = "my_pets_changed";
void announceMyPetsChanged();

// Lets go of the cached pictures of a photo (its card frame and the textures of its cards and
// thumbnail) before it is replaced or removed, so the next use reads the new files and a
// removed photo's pixels are not kept.
void forgetMyPetsPictures(const PhotoLibrary& photos, const std::string& id);

// The photo library of the save folder, read afresh.
PhotoLibrary loadMyPets();

// Photos still needed for a board of that size (1 to 3); 0 when it can be played.
int myPetsPhotosNeeded(int boardSize);

// The faces of a board of `pairs` pairs, each frame name twice, in photo order: the photos'
// card pictures of the running resolution class are added to the sprite-frame cache as frames
// "mypets_<photo id>". Fewer photos give fewer pairs; the caller checks the count.
std::vector<std::string> myPetsCardFaces(int pairs);
