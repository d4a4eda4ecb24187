/*
 * Keeps finished games as JSON in a local file and reads them back. entryValue and readEntry are
 * the two halves of the format and must change together. Games are held oldest first, loaded on
 * the first add if not before, and the whole list is written again on each save. Damage is
 * contained by level: an unreadable game is left out, while a file that can't be parsed leaves the
 * history empty.
 */
#include "game/GameHistory.h"

#include <rapidjson/document.h>

#include "engine/platform/FileUtils.h"
#include "framework/ZUNLocalData.h"
#include "framework/ZunJson.h"

namespace {

constexpr const char* kFormatKey = "historyFormat";
constexpr const char* kGamesKey = "games";

// A missing member or one of another type reads as 0, so it doesn't cost the whole game.
int intMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

// The value's memory belongs to the allocator passed in, so the document owning it must outlive
// the value.
rapidjson::Value entryValue(const HistoryEntry& entry, rapidjson::Document::AllocatorType& a) {
    const GameRecord& r = entry.record;
    rapidjson::Value game(rapidjson::kObjectType);
    game.AddMember("set", r.setId, a);
    game.AddMember("mode", r.difficulty, a);
    game.AddMember("size", r.boardSize, a);
    game.AddMember("columns", r.grid.columns, a);
    game.AddMember("rows", r.grid.rows, a);
    game.AddMember("time", r.timePlayed, a);
    game.AddMember("slips", entry.slips, a);
    game.AddMember("firstSight", entry.firstSightMisses, a);
    game.AddMember("grade", entry.grade, a);
    rapidjson::Value faces(rapidjson::kArrayType);
    for (const std::string& face : r.faces)
        faces.PushBack(rapidjson::Value(face.c_str(), a), a);
    game.AddMember("faces", faces, a);
    rapidjson::Value steps(rapidjson::kArrayType);
    for (const RecordStep& s : r.steps) {
        rapidjson::Value step(rapidjson::kArrayType);
        // The kind is stored as its own letter, so the characters of RecordStep::Kind are part of
        // the file format.
        const char kind[2] = {static_cast<char>(s.kind), 0};
        step.PushBack(rapidjson::Value(kind, a), a);
        step.PushBack(s.tag, a);
        // The third element depends on the kind: ["u",1004] has none, ["m",1004,1017] names the
        // other card, and a slide has its distance there.
        if (s.kind == RecordStep::Kind::Matched || s.kind == RecordStep::Kind::Missed ||
            s.kind == RecordStep::Kind::Swapped)
            step.PushBack(s.other, a);
        if (s.kind == RecordStep::Kind::Slid)
            step.PushBack(static_cast<double>(s.distance), a);
        steps.PushBack(step, a);
    }
    game.AddMember("steps", steps, a);
    return game;
}

// One game of the file; false for an entry that is not a game (it is left out).
bool readEntry(const rapidjson::Value& game, HistoryEntry& entry) {
    if (!game.IsObject())
        return false;
    GameRecord& r = entry.record;
    r.setId = intMember(game, "set");
    r.difficulty = intMember(game, "mode");
    r.boardSize = intMember(game, "size");
    r.grid.columns = intMember(game, "columns");
    r.grid.rows = intMember(game, "rows");
    r.timePlayed = intMember(game, "time");
    // Not stored in the file: the history takes finished games, so each one read back is marked as
    // ended.
    r.ended = true;
    entry.slips = intMember(game, "slips");
    entry.firstSightMisses = intMember(game, "firstSight");
    entry.grade = intMember(game, "grade");
    auto faces = game.FindMember("faces");
    auto steps = game.FindMember("steps");
    if (faces == game.MemberEnd() || !faces->value.IsArray() || steps == game.MemberEnd() ||
        !steps->value.IsArray())
        return false;
    for (const auto& face : faces->value.GetArray()) {
        // One bad face rejects the whole game, because a card's tag is its index in this list and
        // skipping a face would shift all later cards.
        if (!face.IsString())
            return false;
        r.faces.emplace_back(face.GetString(), face.GetStringLength());
    }
    for (const auto& value : steps->value.GetArray()) {
        if (!value.IsArray() || value.Size() < 2 || !value[0].IsString() ||
            value[0].GetStringLength() != 1 || !value[1].IsInt())
            return false;
        RecordStep step;
        const char kind = value[0].GetString()[0];
        // Checks the letter before it is cast to the enum. A new kind has to be added here too, or
        // games containing it are dropped on loading.
        switch (kind) {
            case 'u':
            case 'm':
            case 'x':
            case 's':
            case 'g':
                step.kind = static_cast<RecordStep::Kind>(kind);
                break;
            default:
                return false;
        }
        step.tag = value[1].GetInt();
        // The JSON type tells the two meanings apart: an integer is the other card's tag, any
        // other number a slide's distance. That is why entryValue writes distances as doubles.
        if (value.Size() > 2 && value[2].IsInt())
            step.other = value[2].GetInt();
        else if (value.Size() > 2 && value[2].IsNumber())
            step.distance = static_cast<float>(value[2].GetDouble());
        r.steps.push_back(step);
    }
    return true;
}

}  // namespace

std::string GameHistory::toJson(const HistoryEntry& entry) {
    rapidjson::Document document;
    rapidjson::Value value = entryValue(entry, document.GetAllocator());
    return ZUNLocalData::serialize(value);
}

bool GameHistory::load() {
    _games.clear();
    // Set even when loading fails, so that add doesn't load again and clear the games gathered
    // since.
    _loaded = true;
    ZUNLocalData file;
    file.setDataFormat(ZUNLocalData::kFormatPlain);
    const bool read = file.setFileName(kFileName);
    // A missing file is a normal first start and returns true; a file that exists but couldn't be
    // read returns false.
    _damaged = !read && engine::FileUtils::getInstance()->isFileExist(file.getPath());
    if (!read)
        return !_damaged;
    rapidjson::Document document;
    if (!parseJson(file.toString(), document) || !document.IsObject())
        return false;
    if (intMember(document, kFormatKey) != kHistoryFormat)
        return true;  // another format: nothing this game can read; the next save replaces it
    auto games = document.FindMember(kGamesKey);
    if (games == document.MemberEnd() || !games->value.IsArray())
        return true;
    for (const auto& game : games->value.GetArray()) {
        HistoryEntry entry;
        if (readEntry(game, entry))
            _games.push_back(std::move(entry));
    }
    // The oldest games are at the front, so they go first.
    while (_games.size() > static_cast<size_t>(kHistoryLimit))
        _games.erase(_games.begin());
    return true;
}

bool GameHistory::add(const GameRecord& record, const MemoryReview& review) {
    // Without this, the save below would replace the stored games with this one alone.
    if (!_loaded)
        load();
    HistoryEntry entry;
    entry.record = record;
    entry.slips = review.slips;
    entry.firstSightMisses = review.firstSightMisses;
    entry.grade = review.grade;
    _games.push_back(std::move(entry));
    // With 200 games held, the new one makes 201 and the front one is dropped.
    while (_games.size() > static_cast<size_t>(kHistoryLimit))
        _games.erase(_games.begin());
    return save();
}

bool GameHistory::save() {
    // Loading through the store again lets it keep a damaged file aside on this save.
    ZUNLocalData file;
    file.setDataFormat(ZUNLocalData::kFormatPlain);
    file.setFileName(kFileName);
    // Starts from an empty object, since _games already holds the full history to write.
    file.loadFromString("{}");
    rapidjson::Document document;
    auto& a = document.GetAllocator();
    rapidjson::Value games(rapidjson::kArrayType);
    for (const HistoryEntry& entry : _games)
        games.PushBack(entryValue(entry, a), a);
    // load ignores the games of a file whose format number differs, so it is written with them on
    // each save.
    file.setIntForKey(kFormatKey, kHistoryFormat, false);
    file.checkAndSet(kGamesKey, games);
    return file.save();
}
