/*
 * Builds the list of pictures from the art folder and answers lookups in it. Loading first lists
 * the image files by name, then appends the frames read from each sheet's plist. A missing folder
 * or unreadable sheet adds nothing, so the result may be partial or empty but loading goes on.
 */
#include "server/core/console/PictureCatalog.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace server {

namespace {

// The sheets the game loads while it starts, whose frames a message can name.
constexpr const char* kSheets[] = {"gui_sheet", "set_sheet", "gift_profile_sheet"};
// The resolution folder previewed: the middle one, present in every build of the art.
constexpr const char* kFolder = "d3/";

// The value element following <key>name</key> in a plist dictionary.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name) {
    // A plist dictionary holds keys and values as alternating siblings, so a value is the element
    // right after its key. A missing key gives an empty node, on which pugixml calls give empty
    // results, so lookups can be chained unchecked.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        if (std::string(key.text().as_string()) == name)
            return key.next_sibling();
    }
    return {};
}

void readSheet(const std::string& folder, const std::string& sheet, std::vector<Picture>& out) {
    pugi::xml_document doc;
    if (!doc.load_file((folder + "sheets/" + sheet + ".plist").c_str()))
        return;
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = valueOf(root, "frames");
    std::string texture = valueOf(valueOf(root, "metadata"), "textureFileName").text().as_string();
    if (texture.empty())
        texture = sheet + ".png";
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node dict = key.next_sibling();
        Picture p;
        p.name = key.text().as_string();
        p.frame = true;
        p.file = "sheets/" + texture;
        std::string rect = valueOf(dict, "frame").text().as_string();
        // "{{2,4},{60,32}}" gives x 2, y 4, width 60 and height 32; a frame whose text does not
        // yield four numbers is left out.
        if (std::sscanf(rect.c_str(), "{{%d,%d},{%d,%d}}", &p.x, &p.y, &p.width, &p.height) != 4)
            continue;
        // Plist booleans are elements named true or false, so the element's name is the value.
        p.rotated = std::string(valueOf(dict, "rotated").name()) == "true";
        out.push_back(std::move(p));
    }
}

}  // namespace

// The first match wins, so an image file comes before a frame of the same name. The pointer holds
// only while the pictures vector is unchanged.
const Picture* PictureCatalog::find(const std::string& name) const {
    for (const Picture& p : pictures) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

bool PictureCatalog::servesFile(const std::string& file) const {
    return std::any_of(pictures.begin(), pictures.end(),
                       [&](const Picture& p) { return p.file == file; });
}

PictureCatalog loadPictureCatalog(const std::string& resourceRoot) {
    PictureCatalog catalog;
    if (resourceRoot.empty())
        return catalog;
    // Both "res" and "res/" give "res/d3/".
    catalog.folder = resourceRoot + (resourceRoot.back() == '/' ? "" : "/") + kFolder;
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(catalog.folder + "images", ec)) {
        std::string name = entry.path().filename().string();
        // Needs a three-letter extension: "cat.png" is taken, "cat.jpeg" is not.
        if (entry.is_regular_file(ec) && name.size() > 4 && name[name.size() - 4] == '.')
            files.push_back(name);
    }
    // Directory order is unspecified; sorting makes the list the same on each load.
    std::sort(files.begin(), files.end());
    for (const std::string& name : files) {
        Picture p;
        p.name = name;
        p.file = "images/" + name;
        catalog.pictures.push_back(std::move(p));
    }
    for (const char* sheet : kSheets)
        readSheet(catalog.folder, sheet, catalog.pictures);
    return catalog;
}

}  // namespace server
