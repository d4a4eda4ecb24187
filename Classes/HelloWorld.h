#pragma once

#include "engine/scene/Scene.h"
#include "framework/ZUNInterface.h"

namespace engine {
class EventCustom;
class Ref;
}  // namespace engine

// The only scene of the game: it owns the holder of every dialog, loads the tables, sets the
// language, theme and title music, shows the loading dialog, keeps the server clock, handles the
// application-wide notifications and receives every callback of the platform side.
class HelloWorld : public engine::Layer,
                   public ZUNNetworkDelegate,
                   public ZUNGuiDelegate,
                   public ZUNFileDelegate,
                   public ZUNStoreDelegate,
                   public ZUNGameServiceDelegate {
public:
    static engine::Scene* createScene();
    static HelloWorld* create();

    void onEnter() override;
    void onExit() override;

    // The callback the dialogs receive: the game-service sign-in button starts a sign-in.
    void processDialogCalls(engine::Ref* sender);
    // Gives a new player the starting values.
    void setDefaultUserData();
    // The 5-second server clock.
    void runningTimer(float dt);
    void onNotification(engine::EventCustom* event);
    void onNotification2(engine::EventCustom*) {}
    void touchEvent(engine::Ref*, int) {}

    // Platform callbacks.
    void onDialogButtonClick(const char* tag, int buttonIndex, const char* text) override;
    void onNetworkStateChange(int state) override;
    void onNetworkRequestResponse(const char* tag, int code, const char* body, const char* headers,
                                  const char* hashPrefix) override;
    void onNetworkRequestProgress(const char* tag, int a, int b) override;
    void onUnzipFileResponse(const char* name, int code, const char* data) override;
    void onUnzipFileProgress(const char* name, int a, int b) override;
    void onStoreResponse(const char* name, int code, const char* data) override;
    void onGameServiceResponse(const char* name, int code, const char* data) override;

    engine::Layer* getDialogHolder() const { return _dialogHolder; }

protected:
    bool init() override;

private:
    void restart();
    // Saves the player's record and the settings, then ends the program.
    void quitGame();
    void openStorePage();
    // Credits a completed purchase (store code -136) from the store's result text.
    void creditPurchase(const char* data);
    // Tells the player that another device holds the account and offers the game-service
    // sign-in, which proves the account and brings it back to this device.
    void showAccountInUseElsewhere();
    // A daily result still waiting after an answer is sent again later, with a growing wait.
    void onDailySubmitAnswered(int code, const char* body, const char* headers,
                               const char* hashPrefix);
    void retryDailySubmission();
    engine::Layer* _dialogHolder = nullptr;
    bool _accountAlertOpen = false;
    int _dailySubmitFailures = 0;
    int _dailyRetryIn = -1;  // seconds until the next try of a waiting daily result; -1 none
};
