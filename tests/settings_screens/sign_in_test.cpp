/*
 * Drives the game-service sign-in pop-up over the booted main menu, with a test platform whose
 * answers each test delivers by hand. A full sign-in runs from the button tap to the platform's
 * sign-in call, its response, a bind with the backend if the id is new, and an upload of the user
 * data, after which the pop-up closes itself. The dialog and the tests share the ZUNUserData and
 * Pref singletons, where the stored id, name and bind flag are checked. Time is stepped with
 * advance, so the order of advances and delivered answers matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/GameServiceSignInDialog.h"
#include "engine/ui/Button.h"
#include "framework/Pref.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "tests/settings_screens/ScreensFixture.h"

using testsupport::advance;
using testsupport::findByTag;
using testsupport::tap;

namespace {

// The data goes in as it is, so it must already be valid JSON: {"uid":5} gives
// {"error":0,"data":{"uid":5}}.
std::string okBody(const std::string& data) {
    return "{\"error\":0,\"data\":" + data + "}";
}

class SignInTest : public screenstest::ScreensFixture {
protected:
    // Uses the default settling time of 1.5 seconds, so the show transition is over before a test
    // taps anything.
    GameServiceSignInDialog* openSignIn() {
        return open<GameServiceSignInDialog>(DialogTag::GameServiceSignInDialog);
    }
    // Which of the three views show: sign-in, signed-in, pending.
    static std::vector<bool> views(GameServiceSignInDialog* d) {
        // The order matches the platform's state numbers, so state n has its true at index n:
        // state 2 gives {false, false, true}.
        return {d->getSignInView()->isVisible(), d->getSignedInView()->isVisible(),
                d->getPendingView()->isVisible()};
    }
    // The cast gives null when the tagged node is not a Button.
    static engine::ui::Button* button(GameServiceSignInDialog* d, int tag) {
        return dynamic_cast<engine::ui::Button*>(findByTag(d, tag));
    }
    // A backend player with uid 5, a stored game-service id and a pending upload.
    void givePlayer(const std::string& gsId) {
        ZUNUserData* u = ZUNUserData::getInstance();
        // This uid turns up again in the bind address, as in /user/bind/5/gs/new7.
        u->setIntForKey("uid", 5, false);
        u->setIntForKey("version", 3, false);
        u->setStringForKey("_gs_id", gsId, false);
        u->setStringForKey("_user_secret", std::string(40, 'a'), false);
        u->save();
        // Starts the flag at 0, so that a 1 read later comes from the sign-in under test.
        Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 0);
    }
    // The platform is not asked during the tap itself but shortly after, so the wait is needed
    // before an answer can be delivered.
    void pressSignIn(GameServiceSignInDialog* d) {
        tap(button(d, ButtonTag::GameServiceSignIn));
        advance(0.3f);
    }
};

TEST_F(SignInTest, TheViewShownFollowsThePlatformsState) {
    const struct {
        int state;
        std::vector<bool> views;
    } cases[] = {{0, {true, false, false}}, {1, {false, true, false}}, {2, {false, false, true}}};
    for (const auto& c : cases) {
        platform().setSigned(c.state);
        GameServiceSignInDialog* d = openSignIn();
        ASSERT_TRUE(d->isContentComplete());
        EXPECT_EQ(views(d), c.views) << c.state;
        // The button counts as shown only if both its own flag and that of its view are set, which
        // must hold in state 0 alone.
        EXPECT_EQ(
            button(d, ButtonTag::GameServiceSignIn)->isVisible() && d->getSignInView()->isVisible(),
            c.state == 0);
        d->updateText(7);  // unknown states change nothing
        EXPECT_EQ(views(d), c.views) << c.state;
        // Takes the dialog out at once, without a closing transition, so the next case opens its
        // own.
        d->removeFromParent();
    }
}

TEST_F(SignInTest, TheButtonGreysBlocksInputAndAsksThePlatformToSignIn) {
    GameServiceSignInDialog* d = openSignIn();
    // Checked before the tap, so that input being off afterwards can be put down to the tap.
    ASSERT_TRUE(inputOn());
    tap(button(d, ButtonTag::GameServiceSignIn));
    EXPECT_FALSE(button(d, ButtonTag::GameServiceSignIn)->isBright());
    EXPECT_FALSE(inputOn());
    // Greying and blocking come first and the platform call follows later, so a second tap cannot
    // get in between.
    EXPECT_EQ(platform().countOf("signIn"), 0);
    advance(0.3f);
    EXPECT_EQ(platform().countOf("signIn"), 1);
    EXPECT_FALSE(inputOn());  // until the platform answers
}

TEST_F(SignInTest, AFailedOrPendingSignInTurnsInputBackOnAndShowsThePlatformsState) {
    const struct {
        int code;
        int state;
        std::vector<bool> views;
    } cases[] = {{-142, 0, {true, false, false}}, {-143, 2, {false, false, true}}};
    for (const auto& c : cases) {
        GameServiceSignInDialog* d = openSignIn();
        pressSignIn(d);
        // The state is set before the response is delivered, so that it is already in place when
        // the dialog handles the code and chooses its view.
        platform().setSigned(c.state);
        platform().deliverGameServiceResponse(c.code);
        advance(0.2f);
        EXPECT_TRUE(inputOn()) << c.code;
        EXPECT_EQ(views(d), c.views) << c.code;
        // Only input comes back; the sign-in button stays grey in this dialog.
        EXPECT_FALSE(button(d, ButtonTag::GameServiceSignIn)->isBright()) << c.code;
        EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), d) << c.code;
        // Three seconds is longer than the two after which a completed sign-in closes the dialog,
        // so this shows that no closing was scheduled.
        advance(3.f);  // and it stays open
        EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), d) << c.code;
        d->removeFromParent();
        // Back to signed out, so the next dialog opens on the view that holds the sign-in button.
        platform().setSigned(0);
    }
}

TEST_F(SignInTest, TheSameIdSignsInSyncsAndClosesAfterTwoSeconds) {
    givePlayer("player-1");
    GameServiceSignInDialog* d = openSignIn();
    pressSignIn(d);
    // The delivered id equals the one stored by givePlayer, so the flag stays 0 and the bind
    // requests are skipped.
    platform().deliverSignIn(-141, "player-1", "Ann");
    // Nothing to bind: the bind ends at once and the upload is asked for.
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", -1), 0);
    EXPECT_EQ(views(d), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(ZUNUserData::getInstance()->getStringForKey("_gs_name", false), "Ann");
    EXPECT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_data_sync"});
    // Input stays blocked through the whole chain, not just until the platform has answered.
    EXPECT_FALSE(inputOn());

    // A failed upload still ends the chain.
    ASSERT_TRUE(platform().respond("_user_data_sync", -117));
    advance(0.3f);
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(button(d, ButtonTag::Close)->isBright());
    // By now 1.8 seconds have passed since the upload's answer (0.3 + 1.5) and the dialog is still
    // there. One second more makes 2.8, which covers the two-second wait and the closing
    // transition.
    advance(1.5f);
    EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), d);
    advance(1.f);
    EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), nullptr);
}

TEST_F(SignInTest, ANewIdRaisesTheBindFlagBindsAndTheBindClearsIt) {
    givePlayer("old7");
    GameServiceSignInDialog* d = openSignIn();
    pressSignIn(d);
    platform().deliverSignIn(-141, "new7", "Bo");
    // The default passed here is the opposite of the expected value, so a missing key fails the
    // check. The read after the bind does the same with 1 and 0.
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", 0), 1);
    EXPECT_EQ(ZUNUserData::getInstance()->getStringForKey("_gs_id", false), "new7");
    // The bind proves the id: the backend's nonce, the game service's token over it, the bind.
    ASSERT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_bind_nonce"});
    ASSERT_TRUE(platform().respondSigned("_user_bind_nonce", 0,
                                         okBody(R"({"nonce":"n.1.c","expires":1})")));
    // The token is asked of the platform rather than the backend, so it shows up as a call of its
    // own and not among the pending request tags.
    ASSERT_NE(platform().lastCall("requestIdentityToken"), nullptr);
    platform().deliverGameServiceResponse(-144, R"({"token":1})", "identityToken");
    EXPECT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_bind"});
    const testsupport::PlatformCall* bind = platform().lastCall("request");
    ASSERT_NE(bind, nullptr);
    // Joins all text arguments of the call, so the address is found whichever argument holds it.
    std::string sent;
    for (const std::string& t : bind->texts)
        sent += t + "\n";
    EXPECT_NE(sent.find("/user/bind/5/gs/new7"), std::string::npos) << sent;

    const std::string body = okBody(R"({"uid":5,"version":3})");
    // The bind's answer does two things: it clears the flag and lets the upload start. The upload
    // must not be pending before this point.
    ASSERT_TRUE(platform().respondSigned("_user_bind", 0, body));
    EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", 1), 0);
    EXPECT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_user_data_sync"});
    EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), d);
    ASSERT_TRUE(platform().respond("_user_data_sync", -117));
    advance(2.6f);
    EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), nullptr);
}

TEST_F(SignInTest, BindsAndUploadsThatNoSignInStartedAreNotFollowed) {
    givePlayer("player-1");
    GameServiceSignInDialog* d = openSignIn();
    // Drops the calls made while opening, so the count below covers only what the notification
    // causes.
    platform().clearCalls();
    // Sent directly, without a sign-in before it, the way a bind started elsewhere in the game
    // would be announced.
    ZunUtils::sendNotification(2, "_user_bind");
    EXPECT_EQ(platform().countOf("request"), 0);  // no upload asked for
    ZunUtils::sendNotification(2, "_user_data_sync");
    advance(3.f);
    EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), d);
    EXPECT_TRUE(button(d, ButtonTag::Close)->isBright());
    EXPECT_TRUE(inputOn());

    // An upload finishing before the bind of a sign-in does not close it either.
    platform().deliverSignIn(-141, "new7", "Bo");
    // The id new7 differs from the stored player-1, so this sign-in still waits for its bind,
    // which is left unanswered. The dialog must therefore go by the step it has reached and not by
    // the upload's notification alone.
    ZunUtils::sendNotification(2, "_user_data_sync");
    advance(3.f);
    EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), d);
}

TEST_F(SignInTest, TheCloseButtonClicksAndCloses) {
    GameServiceSignInDialog* d = openSignIn();
    // The check below compares the whole list of effects, so sounds from opening the dialog have
    // to be cleared first.
    audio().clearCalls();
    tap(button(d, ButtonTag::Close));
    EXPECT_EQ(effectPaths(), std::vector<std::string>{"sounds/Button.ogg"});
    advance(1.f);
    EXPECT_EQ(dialogInHolder(DialogTag::GameServiceSignInDialog), nullptr);
}

TEST_F(SignInTest, TheHeaderPopsInWithTheTitleSound) {
    // Settles for 0.3 seconds instead of 1.5, so the title sound is still to come when the log is
    // cleared.
    GameServiceSignInDialog* d =
        open<GameServiceSignInDialog>(DialogTag::GameServiceSignInDialog, 0.3f);
    audio().clearCalls();
    advance(1.f);
    bool header = false;
    // The header is recognised by its z order of 100 among the panel's children.
    for (engine::Node* child : d->getChildByTag(NodeTag::DialogPanel)->getChildren())
        header = header || child->getLocalZOrder() == 100;
    EXPECT_TRUE(header);
    std::vector<std::string> sounds = effectPaths();
    // Other effects may play in the same second, so the sound is searched for instead of comparing
    // the full list.
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sounds/Title.ogg"), sounds.end());
}

TEST_F(SignInTest, CheckGameServiceIdCopiesOnlyWhatThePlatformHas) {
    ZUNUserData* u = ZUNUserData::getInstance();
    const struct {
        int state;
        std::string id, name;
        std::string wantId, wantName;
        int wantFlag;
    } cases[] = {
        {0, "p-2", "Cy", "p-1", "Ann", 0},  // not signed in: nothing
        {2, "p-2", "Cy", "p-1", "Ann", 0},  // pending: nothing
        {1, "p-1", "Cy", "p-1", "Cy", 0},   // same id: no rebind
        {1, "", "Cy", "p-1", "Cy", 0},      // no id: the stored one stays
        {1, "p-2", "", "p-2", "Ann", 1},    // new id, no name
    };
    // Id, name and flag live in singletons, so they are reset for each case. Id and name are
    // judged separately: in the last case p-2 replaces p-1 and raises the flag, while the empty
    // name leaves Ann in place.
    for (const auto& c : cases) {
        u->setStringForKey("_gs_id", "p-1", false);
        u->setStringForKey("_gs_name", "Ann", false);
        Pref::getInstance()->setIntegerForKey("_gs_id_was_changed", 0);
        platform().setSigned(c.state);
        platform().setPlayer(c.id, c.name);
        // Static, so it is called here without any dialog open.
        GameServiceSignInDialog::checkGameServiceId();
        EXPECT_EQ(u->getStringForKey("_gs_id", false), c.wantId) << c.state << c.id;
        EXPECT_EQ(u->getStringForKey("_gs_name", false), c.wantName) << c.state << c.id;
        EXPECT_EQ(Pref::getInstance()->getIntegerForKey("_gs_id_was_changed", -1), c.wantFlag)
            << c.state << c.id;
    }
}

}  // namespace

namespace {

// World rectangle of a node's content.
bool contains(const engine::Rect& outer, const engine::Rect& inner) {
    // Allows one unit of slack on each side for rounding: with an outer left edge at 100, an inner
    // edge at 99 passes and one at 98.5 does not.
    return inner.getMinX() >= outer.getMinX() - 1.f && inner.getMaxX() <= outer.getMaxX() + 1.f &&
           inner.getMinY() >= outer.getMinY() - 1.f && inner.getMaxY() <= outer.getMaxY() + 1.f;
}

TEST_F(SignInTest, ThePanelIsSizedToWhatItsStateShows) {
    // Kept beyond the loop, because the last check compares the panels of two different states.
    float heights[3] = {0.f, 0.f, 0.f};
    for (int state = 0; state < 3; ++state) {
        platform().setSigned(state);
        GameServiceSignInDialog* d = openSignIn();
        ASSERT_NE(d, nullptr);
        engine::Node* panel = d->getChildByTag(NodeTag::DialogPanel);
        ASSERT_NE(panel, nullptr);
        // The text must later fill more than 15% of this height: in a panel 400 high, over 60
        // after scaling.
        heights[state] = panel->getContentSize().height;
        // Indexed by the platform's state, so the order must stay signed out, signed in, pending.
        const int textTags[] = {GameServiceSignInDialog::kSignInTextTag,
                                GameServiceSignInDialog::kSignedInTextTag,
                                GameServiceSignInDialog::kPendingTextTag};
        engine::Node* text = findByTag(d, textTags[state]);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(contains(testsupport::worldBox(panel), testsupport::worldBox(text))) << state;
        if (state == 0) {
            engine::Node* signIn = button(d, ButtonTag::GameServiceSignIn);
            EXPECT_TRUE(contains(testsupport::worldBox(panel), testsupport::worldBox(signIn)));
            // Both lying inside the panel is not enough, since the button could still cover the
            // text.
            EXPECT_FALSE(testsupport::worldBox(signIn).intersectsRect(testsupport::worldBox(text)));
        }
        // The text takes a fair share of the panel: no large empty frame around one line.
        EXPECT_GT(text->getContentSize().height * text->getScaleY(), 0.15f * heights[state])
            << state;
        d->removeFromParent();
    }
    // One line without a button needs less room than three lines with one.
    EXPECT_LT(heights[1], heights[0]);
}

}  // namespace
