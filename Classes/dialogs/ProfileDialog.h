#pragma once

#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "framework/ZUNInterface.h"

namespace engine {
class Node;
}  // namespace engine
class ProgressPage;
class ScrollPage;

// The player's statistics, their progress over time (from the local history of games) and the
// leaderboard around the player, on three pages. The leaderboard comes from the user record's
// cache and is redrawn when "_leaderboard" arrives.
class ProfileDialog : public Dialog, public ZUNGuiDelegate {
public:
    static constexpr int kLeaderboardPage = PageTag::ProfileLeaderboard;
    static constexpr int kStatsPage = PageTag::ProfileStats;
    static constexpr int kProgressPage = PageTag::ProfileProgress;
    // The retry button of the page shown when the leaderboard could not be fetched.
    static constexpr int kRetryButton = ButtonTag::ProfileRetry;

    static ProfileDialog* create(engine::Ref* target, DialogCallback callback, int tag) {
        return finishCreate(new ProfileDialog(), target, callback, tag);
    }

    void setShowContent(int page) { _showContent = page; }
    void showContent(int page);
    void swapToContent();
    int getShowContent() const { return _showContent; }

    // Uses the cached leaderboard when there is one, else asks the backend for it.
    void fetchLeaderboard();
    void refreshLeaderboard();
    // The retry button of the no-connection page: asks the backend again (creating the
    // backend user first when the game started offline).
    void retryLeaderboard();
    void refreshStats();
    // Reads the history again into the Progress page, keeping its board size once chosen.
    void refreshProgress();
    // One leaderboard row at the row cursor.
    void addEntry(engine::Node* node, bool isPlayer, const std::string& rankText,
                  const std::string& name, const std::string& trophiesText,
                  const std::string& gamesText, int games, int index, ScrollPage& page);

    // League level 1..6 of a games-played count.
    static int leagueLevel(int gamesPlayed);
    // Share of games in percent, rounded; 0 when no game was played.
    static int sharePercent(int value, int gamesPlayed);

    void onEnter() override;
    void updateme(float dt) override;
    void preShowHideHandler(DialogState::Type) override {}
    void postShowHideHandler(DialogState::Type state) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    void onNotification(engine::EventCustom* event) override;
    void onDialogButtonClick(const char*, int, const char*) override {}

    engine::Node* getLeaderboardContent() const { return _leaderboardContent; }
    engine::Node* getStatsContent() const { return _statsContent; }
    engine::Node* getProgressContent() const { return _progressContent; }
    ProgressPage* getProgressPage() const { return _progress; }

protected:
    ProfileDialog() = default;

private:
    engine::Node* _leaderboardContent = nullptr;
    engine::Node* _statsContent = nullptr;
    engine::Node* _progressContent = nullptr;
    ProgressPage* _progress = nullptr;
    bool _progressSizeChosen = false;
    int _showContent = kLeaderboardPage;
    float _rowCursor = 0.f;
    bool _awaitingUser = false;  // a retry created the backend user and waits for it
};
