/*
 * Turns picture files into stored card pictures and keeps their order in an index. Preparing a
 * photo checks its header, hashes its bytes into an id and decodes it without writing anything;
 * adding or replacing then crops it and writes one framed card per resolution class plus a
 * thumbnail. The member _ids mirrors photos.txt: a change is made on a copy, written out, and
 * taken over only if the write worked. Pictures are written before the index names them and
 * deleted after it has let go of them. Call load() first, since a new library starts with no ids.
 */
#include "photos/PhotoLibrary.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "framework/ZunCipher.h"
#include "photos/PhotoCard.h"
#include "photos/PictureHeader.h"

namespace {

// The surface borrows the image's pixels without copying, so the image must outlive it, and
// freeing the surface leaves the pixels alone. Writing to a temporary name and renaming means a
// failed save does not damage a picture already at the path.
bool savePng(const RgbaImage& image, const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.pixels.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    const std::string temporary = path + ".tmp";
    const bool written = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The largest board needs exactly as many photos as the set can hold. An unknown size asks for
// that maximum too.
int pairsOfBoard(int boardSize) {
    switch (boardSize) {
        case 1:
            return 6;
        case 2:
            return 10;
        case 3:
            return 15;
        default:
            return kMaxPhotos;
    }
}

}  // namespace

PhotoError checkPhotoHeader(std::string_view bytes) {
    const PictureHeader header = readPictureHeader(bytes);
    if (header.format == PictureFormat::Unknown)
        return PhotoError::NotAPicture;
    if (header.width <= 0 || header.height <= 0)
        return PhotoError::Corrupt;
    // Widening before the multiplication avoids int overflow for huge claimed sizes. 8000 x 5000
    // is exactly 40,000,000 and still passes.
    if (static_cast<long long>(header.width) * header.height > kMaxPhotoPixels)
        return PhotoError::TooManyPixels;
    return PhotoError::None;
}

// The header is checked before the decoder runs, so an oversized picture is refused before memory
// is spent on its pixels. On failure the image is empty and error holds the reason.
RgbaImage decodePhoto(std::string_view bytes, PhotoError& error) {
    error = checkPhotoHeader(bytes);
    if (error != PhotoError::None)
        return {};
    const PictureHeader header = readPictureHeader(bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the stream, whether or not decoding works.
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    SDL_Surface* rgba =
        decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (decoded)
        SDL_FreeSurface(decoded);
    // The decoder must agree with the header, or the header lied about what was checked.
    if (!rgba || rgba->w != header.width || rgba->h != header.height) {
        if (rgba)
            SDL_FreeSurface(rgba);
        error = PhotoError::Corrupt;
        return {};
    }
    RgbaImage stored(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Rows are copied one at a time because a surface's pitch can be larger than width x 4.
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4, stored.at(0, y));
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // Orientation comes last, since the size comparison above needs the picture as stored, before
    // a turn can swap width and height.
    return applyOrientation(stored, header.orientation);
}

PhotoLibrary::PhotoLibrary(std::string folder) : _folder(std::move(folder)) {}

// Rebuilds the list from the index, one id per line; without an index file the set is empty.
// Skipped lines stay in the file until the next change writes the index anew.
void PhotoLibrary::load() {
    _ids.clear();
    std::string text;
    if (!engine::FileUtils::getInstance()->readFile(_folder + "photos.txt", text))
        return;
    std::istringstream lines(text);
    std::string id;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    while (std::getline(lines, id) && static_cast<int>(_ids.size()) < kMaxPhotos) {
        // Ids are SHA-1 digests of 40 hexadecimal digits, so other lengths are not ids. Repeated
        // ids are dropped, or one photo would take two places.
        if (id.size() != 40 || std::find(_ids.begin(), _ids.end(), id) != _ids.end())
            continue;
        // A photo counts only with its thumbnail and every class's card present, so a listed photo
        // can be shown at any resolution.
        bool complete = files->isFileExist(thumbnailPath(id));
        for (const PhotoCardClass& c : kPhotoCardClasses)
            complete = complete && files->isFileExist(cardPath(id, c.directory));
        if (complete)
            _ids.push_back(id);
    }
}

std::string PhotoLibrary::cardPath(const std::string& id, const std::string& directory) const {
    return _folder + id + "_" + directory + ".png";
}

std::string PhotoLibrary::thumbnailPath(const std::string& id) const {
    return _folder + id + "_thumb.png";
}

// With 7 photos, board size 2 still needs 10 - 7 = 3; spare photos give 0, not a negative number.
int PhotoLibrary::photosNeeded(int boardSize) const {
    return std::max(0, pairsOfBoard(boardSize) - photoCount());
}

// Takes the list as a parameter so that callers can write a changed copy while _ids still holds
// the old state.
bool PhotoLibrary::writeIndex(const std::vector<std::string>& ids) const {
    std::string text;
    for (const std::string& id : ids)
        text += id + "\n";
    return engine::FileUtils::getInstance()->writeStringToFile(text, _folder + "photos.txt");
}

PhotoImportResult PhotoLibrary::addPhotoFile(const std::string& path, CropOffset offset) {
    // Checked here as well as in addPreparedPhoto(), to avoid reading and decoding a file that has
    // no place to go.
    if (photoCount() >= kMaxPhotos)
        return {PhotoError::SetFull, {}};
    return addPreparedPhoto(preparePhotoFile(path), offset);
}

PhotoImportResult PhotoLibrary::addPhotoBytes(std::string_view bytes, CropOffset offset) {
    if (photoCount() >= kMaxPhotos)
        return {PhotoError::SetFull, {}};
    return addPreparedPhoto(preparePhotoBytes(bytes), offset);
}

PreparedPhoto PhotoLibrary::preparePhotoFile(const std::string& path,
                                             const std::string& replacing) const {
    PreparedPhoto refused;
    struct stat info {};
    // Unreadable is the starting answer, so a missing path, a device or pipe, a failed open and a
    // short read all report it unless a more exact reason is set below.
    refused.error = PhotoError::Unreadable;
    if (stat(path.c_str(), &info) != 0)
        return refused;
    if (S_ISDIR(info.st_mode))
        refused.error = PhotoError::Folder;
    else if (S_ISREG(info.st_mode) && info.st_size > kMaxPhotoFileBytes)
        refused.error = PhotoError::FileTooLarge;
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxPhotoFileBytes)
        return refused;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return refused;
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    in.read(bytes.data(), info.st_size);
    // The size came from stat(), so a file that has shrunk since then is refused instead of being
    // padded with zero bytes.
    if (in.gcount() != info.st_size)
        return refused;
    return preparePhotoBytes(bytes, replacing);
}

// The checks run from cheap to costly, with decoding last. A full set is not looked at here,
// because a photo prepared as a replacement needs no free place.
PreparedPhoto PhotoLibrary::preparePhotoBytes(std::string_view bytes,
                                              const std::string& replacing) const {
    PreparedPhoto photo;
    if (static_cast<long long>(bytes.size()) > kMaxPhotoFileBytes) {
        photo.error = PhotoError::FileTooLarge;
        return photo;
    }
    photo.error = checkPhotoHeader(bytes);
    if (!photo.ok())
        return photo;
    // The id comes from the file's bytes, not its pixels: the same picture saved again in another
    // format counts as a different photo.
    photo.id = SHA1()(bytes.data(), bytes.size());
    // The photo being replaced may be chosen again, for example to crop it differently.
    if (photo.id != replacing && std::find(_ids.begin(), _ids.end(), photo.id) != _ids.end()) {
        photo.error = PhotoError::Duplicate;
        return photo;
    }
    photo.picture = decodePhoto(bytes, photo.error);
    return photo;
}

bool PhotoLibrary::storePictures(const std::string& id, const RgbaImage& square) const {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->createDirectory(_folder))
        return false;
    // Largest class first; each smaller one is averaged down from the previous, so a large photo
    // is walked once.
    std::vector<std::string> written;
    RgbaImage previous = square;
    bool stored = true;
    // The classes are listed from small to large, so the reverse walk begins with d5. What is
    // passed on is the bare photo, not the framed card, or each smaller card would have a frame
    // inside its frame.
    for (auto c = kPhotoCardClasses.rbegin(); c != kPhotoCardClasses.rend() && stored; ++c) {
        const CardSize card = photoCardSize(c->scale);
        const int side = photoSquareSide(card);
        RgbaImage photo = scalePhoto(previous, side, side);
        const std::string path = cardPath(id, c->directory);
        stored = savePng(framePhotoCard(photo, card), path);
        // Noted even when the save failed, so the cleanup covers that path too.
        written.push_back(path);
        previous = std::move(photo);
    }
    if (stored) {
        written.push_back(thumbnailPath(id));
        // Made from the full square, because the last card photo is only 64 pixels wide, less than
        // the thumbnail's 128.
        stored = savePng(scalePhoto(square, kPhotoThumbnailSide, kPhotoThumbnailSide),
                         thumbnailPath(id));
    }
    if (!stored)
        for (const std::string& path : written)
            files->removeFile(path);
    return stored;
}

void PhotoLibrary::removePictures(const std::string& id) const {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const PhotoCardClass& c : kPhotoCardClasses)
        files->removeFile(cardPath(id, c.directory));
    files->removeFile(thumbnailPath(id));
}

PhotoImportResult PhotoLibrary::addPreparedPhoto(const PreparedPhoto& photo, CropOffset offset) {
    // The set may have changed since the photo was prepared, so fullness and duplicates are
    // checked again before anything is written.
    if (photoCount() >= kMaxPhotos)
        return {PhotoError::SetFull, {}};
    if (!photo.ok())
        return {photo.error, {}};
    if (std::find(_ids.begin(), _ids.end(), photo.id) != _ids.end())
        return {PhotoError::Duplicate, {}};
    if (!storePictures(photo.id, cropSquare(photo.picture, offset)))
        return {PhotoError::StoreFailed, {}};
    std::vector<std::string> ids = _ids;
    ids.push_back(photo.id);
    // If the index cannot be written, the new pictures are removed again, as nothing would refer
    // to them.
    if (!writeIndex(ids)) {
        removePictures(photo.id);
        return {PhotoError::StoreFailed, {}};
    }
    _ids = std::move(ids);
    return {PhotoError::None, photo.id};
}

// The new photo takes the old one's position and the count stays the same, so a full set is no
// obstacle. An unknown oldId is reported as StoreFailed.
PhotoImportResult PhotoLibrary::replacePhoto(const std::string& oldId, const PreparedPhoto& photo,
                                             CropOffset offset) {
    const auto found = std::find(_ids.begin(), _ids.end(), oldId);
    if (found == _ids.end())
        return {PhotoError::StoreFailed, {}};
    if (!photo.ok())
        return {photo.error, {}};
    if (photo.id != oldId && std::find(_ids.begin(), _ids.end(), photo.id) != _ids.end())
        return {PhotoError::Duplicate, {}};
    // The same photo placed again overwrites its own files, each replaced whole by a rename.
    if (!storePictures(photo.id, cropSquare(photo.picture, offset)))
        return {PhotoError::StoreFailed, {}};
    // The index already lists this id in the right place, and removing the old pictures would
    // delete the ones just written.
    if (photo.id == oldId)
        return {PhotoError::None, photo.id};
    std::vector<std::string> ids = _ids;
    ids[static_cast<size_t>(found - _ids.begin())] = photo.id;
    if (!writeIndex(ids)) {
        removePictures(photo.id);
        return {PhotoError::StoreFailed, {}};
    }
    _ids = std::move(ids);
    // The old pictures go only once the index names the new photo; until then a failure leaves the
    // old entry in use.
    removePictures(oldId);
    return {PhotoError::None, photo.id};
}

bool PhotoLibrary::removePhoto(const std::string& id) {
    auto found = std::find(_ids.begin(), _ids.end(), id);
    if (found == _ids.end())
        return false;
    std::vector<std::string> ids = _ids;
    ids.erase(ids.begin() + (found - _ids.begin()));
    // If the index cannot be written, the list and the pictures both stay as they were.
    if (!writeIndex(ids))
        return false;
    _ids = std::move(ids);
    removePictures(id);
    return true;
}

bool PhotoLibrary::movePhoto(const std::string& id, int steps) {
    const auto found = std::find(_ids.begin(), _ids.end(), id);
    if (found == _ids.end())
        return false;
    const int from = static_cast<int>(found - _ids.begin());
    // Moves past either end stop at the end. The photo was found, so the upper bound is at least
    // 0. A move that changes nothing returns false without writing.
    const int to = std::clamp(from + steps, 0, photoCount() - 1);
    if (to == from)
        return false;
    std::vector<std::string> ids = _ids;
    ids.erase(ids.begin() + from);
    // The target counts positions after the removal: moving A by 2 in A, B, C, D gives B, C, D and
    // then B, C, A, D.
    ids.insert(ids.begin() + to, id);
    if (!writeIndex(ids))
        return false;
    _ids = std::move(ids);
    return true;
}
