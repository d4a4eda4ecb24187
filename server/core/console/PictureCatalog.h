#pragma once

// The pictures a message may show, taken from the game's packaged resources: every file in
// "images/" (named with its extension, loaded by the game as a file) and every frame of the
// sheets the game loads at start (named without one, looked up as a sprite frame). Read from one
// art resolution folder, so the console can preview them.

#include <string>
#include <vector>

namespace server {

struct Picture {
    std::string name;                         // what a message's "i" holds
    bool frame = false;                       // a sprite frame of a sheet, else a file of images/
    std::string file;                         // images/NAME, or the sheet's texture sheets/NAME.png
    int x = 0, y = 0, width = 0, height = 0;  // the frame's place in the texture
    bool rotated = false;
};

struct PictureCatalog {
    std::string folder;  // the resolution folder the files are read from, ending in "/"
    std::vector<Picture> pictures;

    const Picture* find(const std::string& name) const;
    // True when `file` (relative to the folder) is a file of some picture.
    bool servesFile(const std::string& file) const;
};

// Reads the catalog from a resource root (the folder holding d1 ... d5); an empty catalog when
// the root holds no packaged art.
PictureCatalog loadPictureCatalog(const std::string& resourceRoot);

}  // namespace server
