/*
 * Builds a full-screen page view in steps: background and header, back button, then the web view
 * filling the rest. The opener's settings are read while building, so they must be set before
 * that. One address check serves both the first load and the later navigations of the page.
 * Leaving blanks the page, wakes the caller if it is one of two known dialogs, and closes this
 * one.
 */
#include "dialogs/WebViewDialog.h"

#include "content/SndProcessor.h"
#include "dialogs/DialogTags.h"
#include "dialogs/OnlineScreenParts.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/WebView.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {
constexpr float kHeaderHeight = 0.12f;  // of the safe height
constexpr int kWebZ = 1;

// The dialogs that may be brought back when the web view closes.
bool isReturnableCaller(int tag) {
    // Other callers are left as they are when the page closes.
    return tag == DialogTag::MessageDialog || tag == DialogTag::SettingsDialog;
}
}  // namespace

WebViewDialog* WebViewDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreate(new WebViewDialog(), target, callback, tag);
}

// Called for the opener's address and again from the web view's own callback, so a link inside a
// page meets the same rule.
bool WebViewDialog::shouldStartLoading(const std::string& url) {
    return engine::ui::WebView::isOpenableUrl(url);
}

void WebViewDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

void WebViewDialog::updateme(float) {
    const engine::Size screen = getContentSize();
    const float headerHeight = ZunNode::getHeightSafe(kHeaderHeight);
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            OnlineScreenParts::addBackgroundAndHeader(this, kHeaderHeight);
            break;
        case 2:
            if (engine::Node* header = getChildByTag(OnlineScreenParts::kHeaderTag))
                OnlineScreenParts::addBackButton(
                    header, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
                        touchEvent(s, t);
                    });
            break;
        case 3: {
            _webView = engine::ui::WebView::create();
            _webView->setAnchorPoint(engine::Vec2(0.f, 0.f));
            _webView->setPosition(engine::Vec2(0.f, 0.f));
            // Anchored at the lower left corner, the view takes the full width and ends where the
            // header begins: with a screen 1000 high and a header of 120 it is 880 high.
            _webView->setContentSize(engine::Size(screen.width, screen.height - headerHeight));
            _webView->setOnShouldStartLoading([](engine::ui::WebView*, const std::string& url) {
                return shouldStartLoading(url);
            });
            if (_scalesPageToFit)
                _webView->setScalesPageToFit(true);
            _webView->setName(kWebViewName);
            addChild(_webView, kWebZ);
            // Only web addresses are opened; anything else leaves the page with a short reason.
            if (shouldStartLoading(_url))
                _webView->loadURL(_url);
            else
                _webView->loadHTMLString("This link cannot be opened here.", "");
            break;
        }
        // Three calls pass without work after the web view is added; the next one reaches default
        // and finishes the build.
        case 4:
        case 5:
        case 6:
            break;
        default:
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

void WebViewDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide ||
        state == DialogState::Activate)
        setDialogTouchEnabled(true, kWaitInterval);
}

void WebViewDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node || node->getTag() != kBackButtonTag)
        return;
    // Empties the page before the slide out starts, so it does not stay loaded behind the closing
    // dialog.
    if (_webView)
        _webView->loadHTMLString("", "");
    SndProcessor::getInstance()->playClick();
    if (isReturnableCaller(_callerTag)) {
        // The caller may no longer exist, so it is looked up by tag at this moment.
        if (auto* caller = dynamic_cast<Dialog*>(getDialogByTag(_callerTag))) {
            caller->setStates(DialogState::Unhide, DialogState::Show);
            caller->setPositions(DialogPosition::Current, DialogPosition::Current);
            caller->run();
        }
    }
    setStates(DialogState::Show, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Right);
    _postActivateTags.clear();
    _preDeactivateTags.clear();
    run();
}
