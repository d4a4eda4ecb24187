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
    if (static_cast<long long>(header.width) * header.height > kMaxPhotoPixels)
        return PhotoError::TooManyPixels;
    return PhotoError::None;
}

RgbaImage decodePhoto(std::string_view bytes, PhotoError& error) {
    error = checkPhotoHeader(bytes);
    if (error != PhotoError::None)
        return {};
    const PictureHeader header = readPictureHeader(bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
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
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4, stored.at(0, y));
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return applyOrientation(stored, header.orientation);
}

PhotoLibrary::PhotoLibrary(std::string folder) : _folder(std::move(folder)) {}

void PhotoLibrary::load() {
    _ids.clear();
    std::string text;
    if (!engine::FileUtils::getInstance()->readFile(_folder + "photos.txt", text))
        return;
    std::istringstream lines(text);
    std::string id;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    while (std::getline(lines, id) && static_cast<int>(_ids.size()) < kMaxPhotos) {
        if (id.size() != 40 || std::find(_ids.begin(), _ids.end(), id) != _ids.end())
            continue;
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

int PhotoLibrary::photosNeeded(int boardSize) const {
    return std::max(0, pairsOfBoard(boardSize) - photoCount());
}

bool PhotoLibrary::writeIndex(const std::vector<std::string>& ids) const {
    std::string text;
    for (const std::string& id : ids)
        text += id + "\n";
    return engine::FileUtils::getInstance()->writeStringToFile(text, _folder + "photos.txt");
}

PhotoImportResult PhotoLibrary::addPhotoFile(const std::string& path, CropOffset offset) {
    if (photoCount() >= kMaxPhotos)
        return {PhotoError::SetFull, {}};
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {PhotoError::Unreadable, {}};
    if (S_ISDIR(info.st_mode))
        return {PhotoError::Folder, {}};
    if (!S_ISREG(info.st_mode))
        return {PhotoError::Unreadable, {}};
    if (info.st_size > kMaxPhotoFileBytes)
        return {PhotoError::FileTooLarge, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {PhotoError::Unreadable, {}};
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    in.read(bytes.data(), info.st_size);
    if (in.gcount() != info.st_size)
        return {PhotoError::Unreadable, {}};
    return addPhotoBytes(bytes, offset);
}

PhotoImportResult PhotoLibrary::addPhotoBytes(std::string_view bytes, CropOffset offset) {
    if (photoCount() >= kMaxPhotos)
        return {PhotoError::SetFull, {}};
    if (static_cast<long long>(bytes.size()) > kMaxPhotoFileBytes)
        return {PhotoError::FileTooLarge, {}};
    if (const PhotoError early = checkPhotoHeader(bytes); early != PhotoError::None)
        return {early, {}};
    const std::string id = SHA1()(bytes.data(), bytes.size());
    if (std::find(_ids.begin(), _ids.end(), id) != _ids.end())
        return {PhotoError::Duplicate, {}};

    PhotoError error = PhotoError::None;
    const RgbaImage picture = decodePhoto(bytes, error);
    if (error != PhotoError::None)
        return {error, {}};
    const RgbaImage square = cropSquare(picture, offset);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->createDirectory(_folder))
        return {PhotoError::StoreFailed, {}};
    // Largest class first; each smaller one is averaged down from the previous, so a large photo
    // is walked once.
    std::vector<std::string> written;
    RgbaImage previous = square;
    bool stored = true;
    for (auto c = kPhotoCardClasses.rbegin(); c != kPhotoCardClasses.rend() && stored; ++c) {
        const CardSize card = photoCardSize(c->scale);
        const int side = photoSquareSide(card);
        RgbaImage photo = scalePhoto(previous, side, side);
        const std::string path = cardPath(id, c->directory);
        stored = savePng(framePhotoCard(photo, card), path);
        written.push_back(path);
        previous = std::move(photo);
    }
    if (stored) {
        written.push_back(thumbnailPath(id));
        stored = savePng(scalePhoto(square, kPhotoThumbnailSide, kPhotoThumbnailSide),
                         thumbnailPath(id));
    }
    std::vector<std::string> ids = _ids;
    ids.push_back(id);
    if (!stored || !writeIndex(ids)) {
        for (const std::string& path : written)
            files->removeFile(path);
        return {PhotoError::StoreFailed, {}};
    }
    _ids = std::move(ids);
    return {PhotoError::None, id};
}

bool PhotoLibrary::removePhoto(const std::string& id) {
    auto found = std::find(_ids.begin(), _ids.end(), id);
    if (found == _ids.end())
        return false;
    std::vector<std::string> ids = _ids;
    ids.erase(ids.begin() + (found - _ids.begin()));
    if (!writeIndex(ids))
        return false;
    _ids = std::move(ids);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const PhotoCardClass& c : kPhotoCardClasses)
        files->removeFile(cardPath(id, c.directory));
    files->removeFile(thumbnailPath(id));
    return true;
}
