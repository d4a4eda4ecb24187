#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "photos/PhotoError.h"
#include "photos/PhotoPixels.h"

// A picture checked and decoded, waiting for the player to place the square: its id (the SHA-1
// of the file's bytes) and its upright pixels. error is set when it was refused.
struct PreparedPhoto {
    PhotoError error = PhotoError::None;
    std::string id;
    RgbaImage picture;

    bool ok() const { return error == PhotoError::None; }
};

// The player's own photos of the "My pets" set. They live in a folder of the save folder, are
// never sent anywhere, and are kept in the order they were added:
//   <folder>/photos.txt             one photo id a line (the SHA-1 of the file's bytes)
//   <folder>/<id>_d1.png .. _d5.png the framed card face of each resolution class
//   <folder>/<id>_thumb.png         a square thumbnail
class PhotoLibrary {
public:
    // folder: a full path ending with "/" (the save folder's "mypets/").
    explicit PhotoLibrary(std::string folder);

    // Reads the list; photos whose files are missing are left out.
    void load();
    const std::vector<std::string>& photoIds() const { return _ids; }
    int photoCount() const { return static_cast<int>(_ids.size()); }

    // Imports a picture file: checks it, cuts the square (moved by offset), scales it to every
    // resolution class, frames it and stores it. Nothing changes when it is refused.
    PhotoImportResult addPhotoFile(const std::string& path, CropOffset offset = {});
    // The same for bytes already read (a picture handed over by the platform side).
    PhotoImportResult addPhotoBytes(std::string_view bytes, CropOffset offset = {});

    // Checks and decodes a picture file or bytes without storing anything. A photo already in
    // the set is refused as a duplicate unless it is `replacing` (placing its square again).
    PreparedPhoto preparePhotoFile(const std::string& path,
                                   const std::string& replacing = {}) const;
    PreparedPhoto preparePhotoBytes(std::string_view bytes,
                                    const std::string& replacing = {}) const;
    // Stores a prepared photo with its square at offset, at the end of the set.
    PhotoImportResult addPreparedPhoto(const PreparedPhoto& photo, CropOffset offset);
    // Stores a prepared photo in the place of photo `oldId`, whose files then go.
    PhotoImportResult replacePhoto(const std::string& oldId, const PreparedPhoto& photo,
                                   CropOffset offset);

    // Removes a photo and its files; false when there is no such photo.
    bool removePhoto(const std::string& id);
    // Moves a photo `steps` places later (negative: earlier), stopping at either end; false when
    // there is no such photo, it cannot move that way, or the list could not be written.
    bool movePhoto(const std::string& id, int steps);

    const std::string& folder() const { return _folder; }
    // Full path of a photo's card face for a resolution directory ("d1" .. "d5").
    std::string cardPath(const std::string& id, const std::string& directory) const;
    std::string thumbnailPath(const std::string& id) const;

    // Photos still needed for a board of that size (1: 3 x 4, 2: 4 x 5, 3: 5 x 6); 0 = playable.
    int photosNeeded(int boardSize) const;

private:
    bool writeIndex(const std::vector<std::string>& ids) const;
    // Writes the card of every class and the thumbnail of the square; on a failure nothing of
    // it is left behind.
    bool storePictures(const std::string& id, const RgbaImage& square) const;
    void removePictures(const std::string& id) const;

    std::string _folder;
    std::vector<std::string> _ids;
};

// Decodes a checked picture and applies its EXIF orientation. error is set on a refusal.
RgbaImage decodePhoto(std::string_view bytes, PhotoError& error);

// Checks what can be checked before decoding: format, size from the header, pixel count.
PhotoError checkPhotoHeader(std::string_view bytes);
