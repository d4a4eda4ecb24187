/*
 * Chooses and shuffles the faces of a board and checks that a card set can fill one. Faces come
 * out of pickCardFaces as neighbouring equal pairs, so they need shuffleCardFaces before they are
 * laid out.
 */
#include "game/CardFaces.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/platform/FileUtils.h"
#include "photos/MyPetsSet.h"

std::vector<std::string> pickCardFaces(const engine::ValueMap& frames, const std::string& backFrame,
                                       int pairs) {
    std::vector<std::string> faces;
    for (const auto& [name, value] : frames) {
        // Tested before a whole pair is added, so the count stays even: frames a, b, c with 2
        // pairs give a, a, b, b.
        if (static_cast<int>(faces.size()) >= pairs * 2)
            break;
        if (name == backFrame)
            continue;
        faces.push_back(name);
        faces.push_back(name);
    }
    return faces;
}

std::string cardSheetName(int setId) {
    return "sheets/set" + std::to_string(setId) + ".plist";
}

std::string cardBackFrame(int setId) {
    return "top" + std::to_string(setId);
}

bool isCardSetPlayable(int setId) {
    const engine::ValueMap sheet =
        engine::FileUtils::getInstance()->getValueMapFromFile(cardSheetName(setId));
    const engine::Value& frames = sheet.at("frames");
    if (frames.getType() != engine::Value::Type::MAP)
        return false;
    const std::string back = cardBackFrame(setId);
    if (frames.asValueMap().count(back) != 1)
        return false;
    // The player's own set has its faces in the save folder: it plays from the smallest board.
    if (isMyPetsSet(setId))
        return myPetsPhotosNeeded(1) == 0;
    return !pickCardFaces(frames.asValueMap(), back, 1).empty();
}

void shuffleCardFaces(std::vector<std::string>& faces) {
    for (std::size_t i = 1; i < faces.size(); ++i) {
        const double r = static_cast<double>(lrand48());
        // Scales the draw to 0..i: with i = 3 a draw of 2^30 gives 0.5 * 4 = 2. The same srand48
        // seed and starting order repeat the same board.
        auto j = static_cast<std::size_t>(r * (1.0 / 2147483648.0) * static_cast<double>(i + 1));
        if (j > i)
            j = i;  // lrand48 stays below 2^31, so this only guards rounding
        std::swap(faces[i], faces[j]);
    }
}
