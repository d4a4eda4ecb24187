#pragma once

#include <string>

// Why a photo was refused. Each refusal has a text id (translated) and an English text for logs.
enum class PhotoError {
    None,
    SetFull,        // already kMaxPhotos photos
    Folder,         // the path is a folder
    Unreadable,     // missing or cannot be opened or read
    FileTooLarge,   // over kMaxPhotoFileBytes
    NotAPicture,    // not a JPEG, PNG or WebP file
    Corrupt,        // a picture file that is cut short or damaged
    TooManyPixels,  // over kMaxPhotoPixels, read from the header
    Duplicate,      // the same file is already in the set
    StoreFailed,    // the save folder could not be written
};

constexpr int kMaxPhotos = 15;
constexpr long long kMaxPhotoFileBytes = 50LL * 1024 * 1024;
constexpr long long kMaxPhotoPixels = 40LL * 1000 * 1000;

// The translation text id of the refusal (0 for None).
int photoErrorTextId(PhotoError error);
// The refusal in English, for logs and tests.
const char* photoErrorMessage(PhotoError error);

struct PhotoImportResult {
    PhotoError error = PhotoError::None;
    std::string photoId;  // the stored photo's id when error is None

    bool ok() const { return error == PhotoError::None; }
    std::string message() const { return photoErrorMessage(error); }
};
