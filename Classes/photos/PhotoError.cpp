/*
 * Maps each reason for refusing a photo to a translation id and to a fixed English sentence,
 * through two switches over the same cases.
 */
#include "photos/PhotoError.h"

#include "content/TextIds.h"

// Without a default case, compilers that check enum switches can warn when a new reason is not
// handled here. The final return covers values outside the enum.
int photoErrorTextId(PhotoError error) {
    switch (error) {
        case PhotoError::None:
            return 0;
        case PhotoError::SetFull:
            return TextId::PhotoSetFull;
        case PhotoError::Folder:
            return TextId::PhotoIsFolder;
        case PhotoError::Unreadable:
            return TextId::PhotoUnreadable;
        case PhotoError::FileTooLarge:
            return TextId::PhotoFileTooLarge;
        case PhotoError::NotAPicture:
            return TextId::PhotoNotAPicture;
        case PhotoError::Corrupt:
            return TextId::PhotoCorrupt;
        case PhotoError::TooManyPixels:
            return TextId::PhotoTooManyPixels;
        case PhotoError::Duplicate:
            return TextId::PhotoDuplicate;
        case PhotoError::StoreFailed:
            return TextId::PhotoStoreFailed;
    }
    return 0;
}

// The texts are string literals, so the caller must not free them. No path returns null, which
// lets PhotoImportResult::message() build a string from the result directly.
const char* photoErrorMessage(PhotoError error) {
    switch (error) {
        case PhotoError::None:
            return "";
        // The limits are written out in these sentences and do not follow kMaxPhotos,
        // kMaxPhotoFileBytes or kMaxPhotoPixels when those change.
        case PhotoError::SetFull:
            return "My pets is full: it holds 15 photos.";
        case PhotoError::Folder:
            return "That is a folder. Drop a photo file.";
        case PhotoError::Unreadable:
            return "This file cannot be read.";
        case PhotoError::FileTooLarge:
            return "This file is over 50 MB.";
        case PhotoError::NotAPicture:
            return "This is not a photo. Use JPEG, PNG or WebP.";
        case PhotoError::Corrupt:
            return "This photo is damaged or incomplete.";
        case PhotoError::TooManyPixels:
            return "This photo is over 40 megapixels.";
        case PhotoError::Duplicate:
            return "This photo is already in My pets.";
        case PhotoError::StoreFailed:
            return "The photo could not be saved.";
    }
    return "";
}
