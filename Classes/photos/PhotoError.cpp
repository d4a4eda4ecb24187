#include "photos/PhotoError.h"

int photoErrorTextId(PhotoError error) {
    switch (error) {
        case PhotoError::None:
            return 0;
        case PhotoError::SetFull:
            return 200;
        case PhotoError::Folder:
            return 201;
        case PhotoError::Unreadable:
            return 202;
        case PhotoError::FileTooLarge:
            return 203;
        case PhotoError::NotAPicture:
            return 204;
        case PhotoError::Corrupt:
            return 205;
        case PhotoError::TooManyPixels:
            return 206;
        case PhotoError::Duplicate:
            return 207;
        case PhotoError::StoreFailed:
            return 208;
    }
    return 0;
}

const char* photoErrorMessage(PhotoError error) {
    switch (error) {
        case PhotoError::None:
            return "";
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
