/*
 * Builds a full-screen dialog with three pages under one header: a ranking, game statistics and a
 * progress page. Construction is spread over the calls of updateme, which first lets a shared
 * helper make the frame, then adds the tabs, the page containers and finally each page's content.
 * The ranking depends on backend data held by ZUNUserData: fetchLeaderboard asks for it,
 * onNotification hears the answer and refreshLeaderboard redraws the page from the current state.
 * The page on view is held in _showContent, which swapToContent turns into container visibility
 * and a marked tab. Taps arrive in touchEvent, where the tag of the touched node selects the
 * action.
 */
#include "dialogs/ProfileDialog.h"

#include <rapidjson/document.h>

#include <cmath>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/LeagueLevelsDialog.h"
#include "dialogs/Notification.h"
#include "dialogs/OnlineScreenParts.h"
#include "dialogs/ProgressPage.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/ProgressBar.h"
#include "widgets/ScrollPage.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

using namespace OnlineScreenParts;

namespace {
// Both the screen frame and the page containers are laid out from this one fraction, so the header
// and the pages below it stay in agreement when it changes.
constexpr float kHeaderFraction = 0.12f;
// Three page tabs share the header beside the back button.
constexpr float kTabWidth = 0.27f;
// Each ranking row's badge carries this same tag, so touchEvent can tell that a badge was tapped
// but not whose row it belongs to.
constexpr int kLeagueBadge = 21001;
constexpr int kProfileVisitTask = 2;
// Ids passed to UserProgressManager::getProgressValue. The played count is the divisor of the
// percentages, goes out with the leaderboard request and picks the badge on the player's own row.
constexpr int kGamesWon = 16;
constexpr int kGamesLost = 17;
constexpr int kGamesDrawn = 18;
constexpr int kGamesPlayed = 19;
// The statistics container keeps the tag of the shop's pay page; the page itself is chosen
// as PageTag::ProfileStats.
constexpr int kStatsContainerTag = PageTag::StorePayPage;
// How long the Ranking page waits for the backend before it says there is no connection.
constexpr float kLeaderboardWaitSeconds = 8.f;
// The timeout is scheduled under this key so that refreshLeaderboard can cancel it by name before
// drawing the page again.
const char* const kWaitBoundKey = "leaderboardWaitBound";

// Gives null when the label cannot be created, so callers test the result before placing it.
engine::Label* storeLabel(const std::string& text) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", text);
    if (label)
        label->setScale(0.6f);
    return label;
}

engine::Label* systemLabel(const std::string& text, const char* font) {
    return createBodyLabel(text, font);
}

// A leaderboard entry of the right shape: an object with "n" and a "v" of at least four
// integers.
bool readEntry(const rapidjson::Value& entry, std::string& name, int v[4]) {
    // The shape is tested before each access because rapidjson asserts when FindMember is called
    // on a non-object or GetInt on a value that is not an int.
    if (!entry.IsObject())
        return false;
    auto n = entry.FindMember("n");
    auto values = entry.FindMember("v");
    if (n == entry.MemberEnd() || values == entry.MemberEnd() || !values->value.IsArray() ||
        values->value.Size() < 4)
        return false;
    // A failure at a later element leaves the earlier ones already written to v, so the caller
    // must ignore v when the result is false. Elements after the fourth are not looked at.
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!values->value[i].IsInt())
            return false;
        v[i] = values->value[i].GetInt();
    }
    // A name that is not a string does not reject the entry: its row is shown with an empty name,
    // which keeps the ranking free of a hole.
    name = n->value.IsString() ? n->value.GetString() : "";
    return true;
}

// Positions come from the backend as any int; one more or one less is worked out in 64 bits.
std::string rankText(long long position) {
    return ZunUtils::toStringWithSeparator(position) + ".";
}

// A name from the backend is shown with at most this many characters, longer ones cut with an
// ellipsis, so a row's label stays inside the row.
constexpr int kNameCharacters = 12;

std::string shortName(const std::string& name) {
    int characters = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so only bytes of
    // another form are counted. "Jürgen" has 7 bytes but counts as 6 characters. A name of exactly
    // 12 characters is returned whole.
    for (char c : name)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return characters > kNameCharacters ? ZunUtils::cutStringUtf8(name, kNameCharacters) : name;
}

// The rows built at once: the player scrolls through the first hundred entries; the player's
// own row is always added, wherever it falls.
constexpr int kMaxRows = 100;
}  // namespace

// Maps a number of games to a level from 1 to 6, which also forms the badge's frame name "league1"
// to "league6". The tests run from the highest bound down, so the first match wins: 50 games give
// 1, 51 give 2, 100 still give 2, 101 give 3, 500 give 3, 501 give 4 and 5001 give 6.
int ProfileDialog::leagueLevel(int games) {
    if (games >= 5001)
        return 6;
    if (games >= 1001)
        return 5;
    if (games >= 501)
        return 4;
    if (games > 100)
        return 3;
    if (games > 50)
        return 2;
    return 1;
}

// Rounds to the nearest whole percent, halves away from zero: 1 of 8 is 12.5 and gives 13. Since
// each share is rounded alone, the shares need not add up to 100; one win, one loss and one draw
// in 3 games show 33% each. The 100.0 makes the product a double, so a large value cannot overflow
// an int.
int ProfileDialog::sharePercent(int value, int gamesPlayed) {
    if (gamesPlayed <= 0)
        return 0;
    return static_cast<int>(std::lround(100.0 * value / gamesPlayed));
}

// Listening starts before the content is built. A leaderboard answer that comes too early finds no
// container and is ignored by refreshLeaderboard, but build step 6 later reads the state it left
// in ZUNUserData, so the result still reaches the page.
void ProfileDialog::onEnter() {
    Dialog::onEnter();
    listenForNotifications();
    scheduleContentBuild();
}

// Does one build step per call. The order matters: refreshLeaderboard and swapToContent look up
// the tabs in the header, and the refresh methods return without drawing while their container is
// null. A step number without a case just passes a turn.
void ProfileDialog::updateme(float) {
    const auto touch = touchHandler();
    engine::Node* header = getChildByTag(kHeaderTag);
    // While the helper returns true the current step belonged to it, and the switch below must not
    // run for that number.
    if (buildListScreenFrame(this, _buildStep, kHeaderFraction, touch)) {
        ++_buildStep;
        return;
    }
    switch (_buildStep) {
        case 3: {
            addHeaderTab(header, "btnbg1off", "btnbgbw", touch, ButtonTag::Leaderboard,
                         Translation::text(TextId::Leaderboard), engine::Vec2(1.f, 0.5f), 0.975f,
                         0.5f, kTabWidth);
            addHeaderTab(header, "btnbg3off", "btnbgbw", touch, ButtonTag::Stats,
                         Translation::text(TextId::Stats), engine::Vec2(0.f, 0.5f), 0.14f, 0.5f,
                         kTabWidth);
            // The progress tab stands in the middle of the other two, whose outer edges are at
            // 0.14 and 0.975 of the header.
            addHeaderTab(header, "btnbg4off", "btnbgbw", touch, ButtonTag::Progress,
                         Translation::text(TextId::Progress), engine::Vec2(0.5f, 0.5f),
                         (0.14f + 0.975f) / 2.f, 0.5f, kTabWidth);
            break;
        }
        // The three containers are made in the same step because swapToContent does nothing until
        // it finds them all.
        case 4:
            _statsContent = createPageContainer(kHeaderFraction, kStatsContainerTag);
            addChild(_statsContent, 1, kStatsContainerTag);
            _leaderboardContent = createPageContainer(kHeaderFraction, kLeaderboardPage);
            addChild(_leaderboardContent, 1, kLeaderboardPage);
            _progressContent = createPageContainer(kHeaderFraction, kProgressPage);
            addChild(_progressContent, 1, kProgressPage);
            break;
        case 6:
            refreshLeaderboard();
            break;
        case 7:
            refreshProgress();
            break;
        case 8:
            refreshStats();
            break;
        // This step returns without advancing _buildStep, as finishContentBuild ends the building.
        case 9:
            countFirstVisit(kProfileVisitTask);
            finishContentBuild();
            ZUNApplicationData::getInstance()->logEventViewedContent("gamestats");
            return;
        default:
            break;
    }
    ++_buildStep;
}

// May be called before the pages exist: the choice is stored, swapToContent returns early, and the
// swap at the end of refreshStats in build step 8 applies it.
void ProfileDialog::showContent(int page) {
    _showContent = page;
    swapToContent();
}

void ProfileDialog::swapToContent() {
    if (!_leaderboardContent || !_statsContent || !_progressContent)
        return;
    // An unknown page number leaves the visible page and the marked tab as they are, instead of
    // hiding all three containers.
    if (_showContent != kLeaderboardPage && _showContent != kStatsPage &&
        _showContent != kProgressPage)
        return;
    _leaderboardContent->setVisible(_showContent == kLeaderboardPage);
    _statsContent->setVisible(_showContent == kStatsPage);
    _progressContent->setVisible(_showContent == kProgressPage);
    const int tab = _showContent == kLeaderboardPage ? ButtonTag::Leaderboard
                    : _showContent == kStatsPage     ? ButtonTag::Stats
                                                     : ButtonTag::Progress;
    markSelectedTab(getChildByTag(kHeaderTag), tab,
                    {ButtonTag::Leaderboard, ButtonTag::Stats, ButtonTag::Progress});
}

// Show and Unhide also ask for the leaderboard, while Activate only turns touches back on, so
// coming back from a dialog laid over this one sends no request.
void ProfileDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Activate) {
        setDialogTouchEnabled(true, kWaitInterval);
    } else if (state == DialogState::Show || state == DialogState::Unhide) {
        setDialogTouchEnabled(true, kWaitInterval);
        fetchLeaderboard();
    }
}

// Sends a request only when checkLeaderBoard says there is no usable leaderboard yet. The Ranking
// tab is gray from the request until refreshLeaderboard runs. This method does not redraw the
// page; that follows from the notification.
void ProfileDialog::fetchLeaderboard() {
    engine::Node* header = getChildByTag(kHeaderTag);
    auto* button =
        header ? dynamic_cast<engine::ui::Button*>(header->getChildByTag(ButtonTag::Leaderboard))
               : nullptr;
    ZUNUserData* user = ZUNUserData::getInstance();
    if (user->checkLeaderBoard()) {
        setGrayButton(button, false);
        return;
    }
    setGrayButton(button, true);
    user->getLeaderBoard(false, CoinsManager::getInstance()->getTrophies(),
                         UserProgressManager::getInstance()->getProgressValue(kGamesPlayed));
}

// The page is redrawn from the reset state before the request goes out. The order also matters for
// the tab: refreshLeaderboard takes its gray look away and fetchLeaderboard puts it back, so
// swapping them would show a normal tab during the request.
void ProfileDialog::retryLeaderboard() {
    ZUNUserData* user = ZUNUserData::getInstance();
    user->resetLeaderBoard();
    refreshLeaderboard();
    // Without a backend user (the game started offline) the user is created first; its
    // "_user_create" notification then asks for the leaderboard.
    if (user->getIntForKey("uid", 0) == 0) {
        // The flag makes onNotification react to the user's creation only when a retry here is
        // waiting for it.
        _awaitingUser = true;
        user->createUser(false);
        return;
    }
    fetchLeaderboard();
}

// Redraws the page from scratch as one of three views: the offline display with its retry button,
// the waiting display, or the list of rows. It sends no request itself, so it can be called
// whenever the state may have changed.
void ProfileDialog::refreshLeaderboard() {
    if (!_leaderboardContent)
        return;
    _leaderboardContent->removeAllChildren();
    engine::Node* header = getChildByTag(kHeaderTag);
    setGrayButton(
        header ? dynamic_cast<engine::ui::Button*>(header->getChildByTag(ButtonTag::Leaderboard))
               : nullptr,
        false);
    // A timeout left from an earlier waiting display must go, or it could fire during a newer wait
    // and cut that one short.
    unschedule(kWaitBoundKey);
    ZUNUserData* user = ZUNUserData::getInstance();
    using State = ZUNUserData::LeaderBoardState;
    const State state = user->getLeaderBoardState();
    // An Answered state passes even when checkLeaderBoard is false, so an answer without entries
    // leads to the list with the player alone rather than to endless waiting.
    if (!user->checkLeaderBoard() && state != State::Answered) {
        if (state == State::Failed) {
            addOfflineDisplay(_leaderboardContent, kRetryButton, touchHandler());
            return;
        }
        addWaitingDisplay(_leaderboardContent);
        // An answer that does not come within the bound is treated as no connection; a late
        // one still fills the page.
        scheduleOnce(
            [this](float) {
                // The state is read again when the time is up, since the values taken at
                // scheduling are 8 seconds old by then.
                if (ZUNUserData::getInstance()->getLeaderBoardState() != State::Answered &&
                    !ZUNUserData::getInstance()->checkLeaderBoard()) {
                    _leaderboardContent->removeAllChildren();
                    addOfflineDisplay(_leaderboardContent, kRetryButton, touchHandler());
                }
            },
            kLeaderboardWaitSeconds, kWaitBoundKey);
        return;
    }
    ScrollPage* page = addListPage(_leaderboardContent, touchHandler());
    const rapidjson::Value& list = user->getLeaderBoard();
    if (!list.IsArray())
        return;
    engine::Node* rows = engine::Node::create();
    rows->setAnchorPoint(engine::Vec2(0.f, 0.f));

    const int count = static_cast<int>(list.Size());
    const float h = ZunNode::getHeightSafe(0.18f);
    // One row more than the entries is reserved for the player. With 2 entries that is 3 rows,
    // with 500 entries it is 101.
    const int rowsBuilt = std::min(count, kMaxRows) + 1;
    // Rows are laid from the top down, so the start height must be known first. In safe-height
    // units a row is 0.18 high and the step is 0.17. For 3 rows the cursor starts at 3 x 0.17 +
    // 0.09 - 0.06 = 0.54; the row centres fall at 0.45, 0.28 and 0.11, and the last lower edge at
    // 0.02. That margin is the same for other row counts when each reserved row is used.
    _rowCursor = static_cast<float>(rowsBuilt) * (h - ZunNode::getHeightSafe(0.01f)) + h * 0.5f -
                 3.f * ZunNode::getHeightSafe(0.02f);

    const int playerTrophies = CoinsManager::getInstance()->getTrophies();
    const int playerGames = UserProgressManager::getInstance()->getProgressValue(kGamesPlayed);
    const std::string playerName = Translation::text(TextId::You);
    auto addPlayer = [&](long long position, int index) {
        addEntry(rows, true, rankText(position), playerName,
                 ZunUtils::toStringWithSeparator(playerTrophies),
                 ZunUtils::toStringWithSeparator(playerGames), playerGames, index, *page);
    };

    // i counts the rows laid so far, k below counts entries read. They differ once the player's
    // row is in or a malformed entry was skipped.
    int i = 0;
    bool inserted = false;
    bool shift = false;
    long long previous = 0;
    // Nobody else is ranked: the player leads the board alone.
    if (count == 0)
        addPlayer(1, i);
    for (int k = 0; k < count; ++k) {
        // After 100 rows the loop goes on only to find the player's place; the entries passed on
        // the way get no row.
        if (i >= kMaxRows && inserted)
            break;
        std::string name;
        int v[4] = {0, 0, 0, 0};
        if (!readEntry(list[static_cast<rapidjson::SizeType>(k)], name, v))
            continue;
        const long long t = v[0];
        // The first entry whose second value is 0 marks the player's place, directly before it.
        if (!inserted && v[1] == 0) {
            // Without a gap before this entry the player takes its position and it moves down with
            // those after it: for 1, 2, 3 marked at 3, the player is 3 and the entry shows 4. With
            // a gap the player fills it and nothing shifts: for 1, 2, 4 marked at 4, the player is
            // 3 and the entry stays 4.
            addPlayer(t == previous + 1 ? t : t - 1, i);
            ++i;
            inserted = true;
            shift = t == previous + 1 || t == 1;
        }
        if (i < kMaxRows) {
            addEntry(rows, false, rankText(shift ? t + 1 : t), shortName(name),
                     ZunUtils::toStringWithSeparator(v[2]), ZunUtils::toStringWithSeparator(v[3]),
                     v[3], i, *page);
            ++i;
        }
        // No entry was marked, so the player comes after the last one, at its position plus one.
        if (k == count - 1 && !inserted) {
            addPlayer(t + 1, i);
            ++i;
            inserted = true;
        }
        // Keeps the position as the backend sent it, not the shifted one, because the gap test
        // compares raw positions.
        previous = t;
    }
    float top = 0.f;
    for (engine::Node* child : rows->getChildren())
        top = std::max(top, child->getBoundingBox().getMaxY());
    rows->setContentSize(engine::Size(_leaderboardContent->getContentSize().width,
                                      top + ZunNode::getHeightSafe(0.04f)));
    finishListPage(page, rows, false, engine::Vec2::ZERO);
    swapToContent();
}

// On entry _rowCursor is the upper edge for the row, on return its lower edge. Calls must
// therefore come in display order, after refreshLeaderboard has set the start.
void ProfileDialog::addEntry(engine::Node* node, bool isPlayer, const std::string& rank,
                             const std::string& name, const std::string& trophiesText,
                             const std::string& gamesText, int games, int index, ScrollPage& page) {
    const float h = ZunNode::getHeightSafe(0.18f);
    engine::Scale9Sprite* row = createRowBackground(isPlayer ? "dialogbg2" : "dialogbg3", h);
    // Moving back up by 0.01 lets each row after the first overlap the one above it slightly.
    if (index > 0)
        _rowCursor += ZunNode::getHeightSafe(0.01f);
    _rowCursor -= h * 0.5f;
    const float y = _rowCursor;
    _rowCursor -= h * 0.5f;
    // The cursor has already moved, so a row whose background cannot be made leaves its slot empty
    // and the others keep their places.
    if (!row)
        return;
    row->setPosition(engine::Vec2(getContentSize().width * 0.5f, y));
    node->addChild(row);

    // The league follows from the number of games, not from the trophies.
    const std::string badge = "league" + std::to_string(leagueLevel(games));
    if (WobleButton* league = createUiButton(badge, badge, "", engine::ui::TextureResType::PLIST,
                                             page.getItemTouchCallback(), kLeagueBadge)) {
        league->setScale9Enabled(false);
        // Lets the touch go on to the scroll page behind, so a drag that begins on a badge can
        // still scroll the list.
        league->setSwallowTouches(false);
        placeIn(row, league, engine::Vec2(0.f, 0.5f), 0.08f, 0.5f, 1);
        league->setTag(kLeagueBadge);
    }
    if (engine::Label* position = storeLabel(rank))
        placeIn(row, position, engine::Vec2(0.f, 0.5f), 0.34f, 0.77f);
    if (engine::Label* label = systemLabel(name, "AvenirNext-Regular"))
        placeIn(row, label, engine::Vec2(0.f, 0.5f), 0.34f, 0.55f);
    if (engine::Label* trophies = storeLabel(trophiesText))
        placeIn(row, trophies, engine::Vec2(1.f, 0.5f), 0.46f, 0.28f);
    if (engine::Sprite* flag = engine::Sprite::createWithSpriteFrameName("flagmini"))
        placeIn(row, flag, engine::Vec2(0.f, 0.5f), 0.5f, 0.3f);
    if (engine::Label* played = storeLabel(gamesText))
        placeIn(row, played, engine::Vec2(1.f, 0.5f), 0.77f, 0.28f);
    if (engine::Sprite* xp = engine::Sprite::createWithSpriteFrameName("xpmini"))
        placeIn(row, xp, engine::Vec2(0.f, 0.5f), 0.8f, 0.3f);
}

// Builds the page anew on each call, reading the counters again, and hands the former scroll
// offset to finishListPage when emptyKeepingScroll reports one to keep.
void ProfileDialog::refreshStats() {
    if (!_statsContent)
        return;
    engine::Vec2 offset;
    const bool keep = emptyKeepingScroll(_statsContent, offset);
    ScrollPage* page = addListPage(_statsContent, touchHandler());
    engine::Node* rows = engine::Node::create();
    rows->setAnchorPoint(engine::Vec2(0.f, 0.f));

    UserProgressManager* progress = UserProgressManager::getInstance();
    const int played = progress->getProgressValue(kGamesPlayed);
    struct StatRow {
        int id;
        int title;
        const char* image;
        int value;
        int percent;
    };
    const StatRow stats[] = {
        {1, TextId::Wins, "wins", progress->getProgressValue(kGamesWon),
         sharePercent(progress->getProgressValue(kGamesWon), played)},
        {2, TextId::Losses, "losts", progress->getProgressValue(kGamesLost),
         sharePercent(progress->getProgressValue(kGamesLost), played)},
        {3, TextId::Draws, "fiftyfifty", progress->getProgressValue(kGamesDrawn),
         sharePercent(progress->getProgressValue(kGamesDrawn), played)},
        {4, TextId::Games, "allgames", played, 100},
    };
    const float h = ZunNode::getHeightSafe(0.18f);
    const float width = _statsContent->getContentSize().width;
    float top = 0.f;
    int n = 0;
    // Rows are stacked upwards from the bottom, so the table is walked backwards to put Wins on
    // top. In safe-height units the centres are 0.11 + 0.1692 x n: 0.11 for Games and about 0.618
    // for Wins. n also advances past a row that could not be made, which leaves a gap.
    for (auto it = std::rbegin(stats); it != std::rend(stats); ++it, ++n) {
        engine::Scale9Sprite* row = createRowBackground("dialogbg3", h);
        if (!row)
            continue;
        row->setName("bg" + std::to_string(it->id));
        const float y = h * 0.5f + ZunNode::getHeightSafe(0.02f) + h * 0.94f * n;
        row->setPosition(engine::Vec2(width * 0.5f, y));
        rows->addChild(row);
        top = y + h * 0.5f;
        if (engine::Sprite* image = engine::Sprite::createWithSpriteFrameName(it->image))
            placeIn(row, image, engine::Vec2(0.f, 0.5f), 0.08f, 0.5f);
        if (engine::Label* title = storeLabel(Translation::text(it->title)))
            placeIn(row, title, engine::Vec2(0.f, 0.5f), 0.35f, 0.77f);
        if (engine::Label* value =
                systemLabel(ZunUtils::toStringWithSeparator(it->value), "AvenirNext-Regular"))
            placeIn(row, value, engine::Vec2(0.f, 0.5f), 0.35f, 0.55f);
        if (engine::Label* percent =
                systemLabel(std::to_string(it->percent) + "%", "AvenirNext-Bold"))
            placeIn(row, percent, engine::Vec2(0.f, 0.5f), 0.35f, 0.33f);
        if (ProgressBar* bar =
                ProgressBar::create("achievementsloadbg", "images/achievementsload.png",
                                    it->percent, 100, "fonts/store.fnt")) {
            const float barWidth = bar->getContentSize().width;
            if (barWidth > 0.f) {
                // Stretches the bar to 0.43 of the row's width. The caption is a child and
                // inherits that scale, so it is divided out again: a bar 215 wide in a row of 1000
                // gets scale 2, its caption 0.25, and the text appears at 0.5. A width of zero is
                // kept out of the division.
                const float scale = row->getContentSize().width * 0.43f / barWidth;
                bar->setScale(scale);
                // The caption keeps the size of the row's other numbers.
                if (engine::Node* caption = bar->getChildByTag(ProgressBar::kCaptionTag))
                    caption->setScale(0.5f / scale);
            }
            placeIn(row, bar, engine::Vec2(0.5f, 0.5f), 0.71f, 0.33f);
        }
    }
    rows->setContentSize(engine::Size(width, top + ZunNode::getHeightSafe(0.02f)));
    finishListPage(page, rows, keep, offset);
    swapToContent();
}

// Unlike the other two pages, this one is created once and then reused, so it keeps the board size
// on show between visits.
void ProfileDialog::refreshProgress() {
    if (!_progressContent)
        return;
    if (!_progress) {
        _progress = ProgressPage::create(_progressContent->getContentSize(), touchHandler());
        _progressContent->addChild(_progress, 1);
    }
    // Once the player has picked a size it is shown again as it is; otherwise each visit to the
    // tab would jump back to the newest game's board.
    if (_progressSizeChosen) {
        _progress->showBoardSize(_progress->getBoardSize());
        return;
    }
    // Until the player picks one, the page shows the board of their newest game.
    GameHistory history;
    history.load();
    _progress->showBoardSize(ProgressPage::newestBoardSize(history.games()));
}

void ProfileDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    SndProcessor* sound = SndProcessor::getInstance();
    switch (node->getTag()) {
        case ButtonTag::BackToMenu:
            returnToMainMenu(this);
            break;
        case ButtonTag::Stats:
            sound->playClick();
            _showContent = kStatsPage;
            ZUNApplicationData::getInstance()->logEventViewedContent("gamestats");
            swapToContent();
            break;
        case ButtonTag::Progress:
            sound->playClick();
            _showContent = kProgressPage;
            refreshProgress();
            swapToContent();
            ZUNApplicationData::getInstance()->logEventViewedContent("progress");
            break;
        case ProgressPage::kFirstSizeButton:
        case ProgressPage::kFirstSizeButton + 1:
        case ProgressPage::kFirstSizeButton + 2:
            sound->playClick();
            _progressSizeChosen = true;
            // The three button tags follow each other, so the first gives board size 1 and the
            // third gives 3.
            if (_progress)
                _progress->showBoardSize(node->getTag() - ProgressPage::kFirstSizeButton + 1);
            break;
        case kRetryButton:
            sound->playClick();
            retryLeaderboard();
            break;
        case ButtonTag::Leaderboard:
            sound->playClick();
            // The page is chosen before the fetch, so a redraw triggered by the answer ends in
            // swapToContent with the right page.
            _showContent = kLeaderboardPage;
            fetchLeaderboard();
            swapToContent();
            ZUNApplicationData::getInstance()->logEventViewedContent("leaderboard");
            break;
        case kLeagueBadge: {
            sound->playClick();
            // A levels dialog already registered under its tag is reused, and a new one is created
            // only when none is found.
            auto* levels = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::LeagueLevelsDialog));
            if (!levels)
                levels =
                    LeagueLevelsDialog::create(_target, _callback, DialogTag::LeagueLevelsDialog);
            if (!levels)
                break;
            levels->setStates(DialogState::Show, DialogState::Show);
            levels->setPositions(DialogPosition::Right, DialogPosition::Origin);
            // Both calls name this dialog's own tag; its return to the Activate state is handled
            // in postShowHideHandler, which turns touches on again.
            levels->setPreDeactivateTags(getTag());
            levels->setPostActivateTags(getTag());
            levels->run();
            break;
        }
        default:
            break;
    }
}

void ProfileDialog::onNotification(engine::EventCustom* event) {
    auto* note = dynamic_cast<Notification*>(event);
    if (!note)
        return;
    if (note->name == NotificationName::UserCreate && _awaitingUser) {
        _awaitingUser = false;
        fetchLeaderboard();
        return;
    }
    if (note->name != NotificationName::Leaderboard)
        return;
    // Other codes leave the page as it stands. If it is still waiting, the timeout set in
    // refreshLeaderboard brings up the offline display.
    if (note->code == NotificationCode::LeaderboardFilled ||
        note->code == NotificationCode::LeaderboardEmpty)
        refreshLeaderboard();
}
