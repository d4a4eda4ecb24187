/*
 * Builds the record of a game from the events of the board's rules and answers questions about its
 * layout. The recorder observes the rules; a card turning up may open a new record, later events
 * add steps, and the end event closes it. A finished record stays readable until the next game's
 * first card turns up.
 */
#include "game/GameRecord.h"

#include "game/BoardRules.h"

const std::string* GameRecord::faceOf(int tag) const {
    const int index = tag - kFirstCardTag;
    if (index < 0 || index >= static_cast<int>(faces.size()))
        return nullptr;
    // Points into the record's own list, so it is valid until the faces change or the record goes.
    return &faces[static_cast<size_t>(index)];
}

int GameRecord::partnerOf(int tag) const {
    const std::string* face = faceOf(tag);
    // 0 can't be mistaken for a card, as tags start at kFirstCardTag.
    if (!face)
        return 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        const int other = kFirstCardTag + static_cast<int>(i);
        if (other != tag && faces[i] == *face)
            return other;
    }
    return 0;
}

void GameRecorder::attach(BoardRules& rules) {
    // The observer keeps the addresses of this recorder and the rules, so the recorder must stay
    // in place while the rules send events. Attaching twice would record each step twice.
    rules.addObserver([this, &rules](const BoardEvent& event) { take(rules, event); });
}

void GameRecorder::take(const BoardRules& rules, const BoardEvent& event) {
    using Kind = BoardEvent::Kind;
    if (event.kind == Kind::TurnedUp) {
        // The first card of a game: a fresh record of the layout as it was dealt.
        const bool firstTurn = rules.turns().empty() && rules.openCards().empty();
        bool triedPairs = false;
        for (const RecordStep& step : _record.steps)
            triedPairs = triedPairs || step.kind == RecordStep::Kind::Matched ||
                         step.kind == RecordStep::Kind::Missed;
        // A new record also replaces an unfinished one when a first card turns up and pairs were
        // tried before or the faces differ. With the same faces and no pair tried, the steps go on
        // in the same record.
        if (_record.steps.empty() || _record.ended ||
            (firstTurn && (triedPairs || _record.faces != rules.cardFaces()))) {
            _record = GameRecord();
            _record.setId = rules.setId();
            _record.difficulty = rules.result().difficulty;
            _record.boardSize = rules.result().boardSize;
            _record.grid = rules.grid();
            // Copied before any step is added; later swaps and slides are kept as steps and leave
            // this list alone.
            _record.faces = rules.cardFaces();
        }
    }
    RecordStep step;
    step.tag = event.tag;
    step.other = event.otherTag;
    switch (event.kind) {
        case Kind::TurnedUp:
            step.kind = RecordStep::Kind::TurnedUp;
            break;
        case Kind::Matched:
            step.kind = RecordStep::Kind::Matched;
            break;
        case Kind::Missed:
            step.kind = RecordStep::Kind::Missed;
            break;
        case Kind::Swapped:
            step.kind = RecordStep::Kind::Swapped;
            break;
        case Kind::Slid:
            step.kind = RecordStep::Kind::Slid;
            step.distance = event.distance;
            break;
        case Kind::Ended:
            // The end sets the flag and the time but adds no step; the flag makes the next card
            // turned up start afresh.
            _record.ended = true;
            _record.timePlayed = rules.timePlayed();
            return;
        case Kind::Shown:
        case Kind::TurnedDown:
            return;
    }
    if (_record.faces.empty())
        return;  // a step outside a recorded game (no card has turned up yet)
    _record.steps.push_back(step);
}
