#pragma once

#include <map>
#include <string>
#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "engine/base/Value.h"
#include "game/ChallengeRules.h"
#include "game/DailyRules.h"
#include "widgets/ButtonLine.h"

namespace engine {
class EventListenerCustom;
class Node;
}  // namespace engine
namespace engine::ui {
class Button;
class ScrollView;
}  // namespace engine::ui

class GameDialog;
class WobleButton;
class LabelCounter;
class ScrollPage;

// The hub of the game: logo, counters, the top and bottom button rows and, in the lower part,
// either the list of card sets or the nine game modes of the chosen set. Every game and every
// other screen starts here, and the menu stays in the scene for the rest of the run.
class MainDialog : public Dialog {
public:
    // Tags of the menu's own nodes and buttons.
    static constexpr int kStarGlowTag = 42;
    // Frames a second the glow's endless turn and fade need.
    static constexpr float kGlowFrameRate = 8.f;
    static constexpr int kSetsPanelTag = 250009;
    static constexpr int kModesPanelTag = 25008;
    static constexpr int kStoreButton = ButtonTag::Store;
    static constexpr int kProfileButton = ButtonTag::Profile;
    static constexpr int kGameServiceButton = ButtonTag::GameServiceSignIn;
    static constexpr int kGiftButton = ButtonTag::Gift;
    static constexpr int kCoinsPlusButton = ButtonTag::CoinsPlus;
    static constexpr int kAchievementsButton = ButtonTag::Achievements;
    static constexpr int kMessagesButton = ButtonTag::Messages;
    static constexpr int kEnergyPlusButton = ButtonTag::EnergyPlus;
    static constexpr int kSettingsButton = ButtonTag::Settings;
    static constexpr int kDailyButton = ButtonTag::Daily;
    static constexpr int kEnterCodeButton = ButtonTag::EnterCode;
    static constexpr int kPlayersButton = ButtonTag::Players;
    static constexpr int kHowToPlayButton = ButtonTag::HowToPlay;
    // Seconds the daily button waits for the backend's board before it deals from the date.
    static constexpr float kDailyWait = 3.0f;
    static constexpr int kSetItem = ButtonTag::SetItem;
    static constexpr int kModeItem = ButtonTag::ModeItem;
    static constexpr int kBackItem = ButtonTag::BackItem;
    static constexpr int kCounterBarTag = 25001;
    static constexpr int kBadgeTag = 25001;
    static constexpr int kBadgeNumberTag = 25005;
    static constexpr int kCoinsCounterTag = 25005;
    static constexpr int kTrophiesCounterTag = 25006;
    static constexpr int kEnergyCounterTag = 25007;
    static constexpr int kHighlightTag = 999;
    static constexpr int kItemBadgeTag = 10;
    // Seconds of server time after which an appearance checks the network again.
    static constexpr int kSyncInterval = 60;
    static constexpr float kTaskInterval = 7.0f;

    static MainDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void onEnter() override;
    void onExit() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type state) override;
    void onNotification(engine::EventCustom* event) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    void refreshSets();
    // The view took another shape: every piece takes its place for the new one (the lists keep
    // where they were scrolled to, and which of them shows).
    void relayOut();
    void refreshModes();
    void refreshTheme();
    void updateCounters();
    void swapSetsModes(bool showSets);
    void checkTask(float dt);
    void stopTask();
    // The carousel effect: items shrink and lean towards the screen edges.
    void scrollEvent(engine::Ref* list, int eventType);

    // Read access for callers and tests.
    engine::Node* getSetsPanel() const { return _setsPanel; }
    engine::Node* getModesPanel() const { return _modesPanel; }
    int getSelectedSet() const { return _selectedSet; }
    int getLastServerCheck() const { return _lastServerCheck; }
    int getUnlockedSet() const { return _unlockedSet; }
    bool getShowSets() const { return _showSets; }
    bool getForceSync() const { return _forceSync; }
    bool isWaitingForDaily() const { return _dailyWaiting; }
    // Deals a friend challenge's board (free, like the daily board) and opens it.
    void openChallengeBoard(const ChallengeBoard& board);
    bool isTaskScheduled() const;
    // The energy cost of a mode from the score table (row whose column 0 is 13).
    static int getModeCost(int difficulty, int boardSize);

private:
    void chooseSet(engine::Node* item);
    void startGame(engine::Node* item);
    // Shows the board over the menu, which comes back when the board closes.
    void runBoard(GameDialog* game);
    // "Enter a code": the pop-up that deals a friend's challenge.
    void openCodeEntry();
    // The line of text buttons (the daily board, how to play); the daily button asks the
    // backend for the day's board, or deals from the date.
    void addActionButtons();
    // The line the text buttons stand in, for the screen's shape.
    ButtonLine actionLine() const;
    void addActionButton(int tag, int textId);
    // Who plays the next board: alone, 2 to 4 players taking turns, or against the computer;
    // each press moves to the next choice, which is kept.
    void addPlayersButton();
    void placePlayersButton(engine::ui::Button* button);
    void nextPlayersChoice();
    // The text buttons' titles in the current language, each fitted to its button.
    void refreshActionTitles();
    void startDaily();
    void openDailyBoard(const DailyBoard& board);
    void recordNewSetTask();
    // Photos dropped on the window go to the crop step, then join the "My pets" set; a refusal
    // is said in an alert. The lists are refreshed whenever the set changes.
    void listenForDroppedPhotos();
    void addDroppedPhoto(const std::string& path);
    void offerDroppedPhotos();
    // Dims a board of "My pets" that needs more photos and says how many.
    void markPhotosNeeded(WobleButton* button, int needed);
    // The item of the modes list that opens the editing screen of "My pets".
    void addEditPhotosItem(ScrollPage* page, engine::Node* block, float margin);
    // Above the boards of "My pets" while it has room for more photos: how to add them.
    void showDropPhotosHint();
    void openDialog(int buttonTag);
    // Plays the call for attention after `wait` seconds; a negative wait is drawn first (0.1 to
    // 2.5 s) and kept, so that the buttons of one check move together.
    void attention(engine::Node* button, float& wait);
    void addButtonShadow(float fx, float fy);
    void addBottomButton(const std::string& picture, int tag, float fx);
    engine::ui::Button* addTopButton(const std::string& picture, const std::string& disabled,
                                     int tag, float fx);
    void addBadge(engine::ui::Button* button);
    void addCounters();
    void setBadge(int buttonTag, int count);
    void rememberButton(int tag);
    void addLogo();
    // Builds one scrolling list in the panel from the item pictures; returns the page.
    ScrollPage* makeList(engine::Node* panel, bool clipping);
    void finishList(engine::Node* panel, ScrollPage* page, engine::Node* block,
                    const engine::Vec2& offset);
    engine::ui::Button* menuButton(int tag) const;

    engine::Node* _setsPanel = nullptr;
    engine::Node* _modesPanel = nullptr;
    std::map<int, engine::Value> _buttonPositions;
    int _selectedSet = 0;
    int _lastServerCheck = 0;
    int _unlockedSet = 0;
    bool _showSets = true;
    bool _forceSync = false;
    bool _dailyWaiting = false;
    LabelCounter* _coins = nullptr;
    LabelCounter* _trophies = nullptr;
    LabelCounter* _energy = nullptr;
    engine::EventListenerCustom* _dropListener = nullptr;           // retained
    engine::EventListenerCustom* _photosChangedListener = nullptr;  // retained
    // Files dropped in this frame: offered together in the next one, because the crop step's
    // transition stops events and would lose the rest of a drop of several files.
    std::vector<std::string> _droppedPhotos;
    ButtonLine _actions;
};
