#include "dialogs/WebViewDialog.h"

#include "content/SndProcessor.h"
#include "content/ThemeConfig.h"
#include "dialogs/DialogTags.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/WebView.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {
constexpr float kHeaderHeight = 0.12f;  // of the safe height
constexpr int kHeaderZ = 999;
constexpr int kLineZ = 1000;
constexpr int kWebZ = 1;

// The dialogs that may be brought back when the web view closes.
bool isReturnableCaller(int tag) {
    return tag == DialogTag::MessageDialog || tag == DialogTag::SettingsDialog;
}
}  // namespace

WebViewDialog* WebViewDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreate(new WebViewDialog(), target, callback, tag);
}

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
    ThemeConfig* theme = ThemeConfig::getInstance();
    switch (_buildStep) {
        case 0:
            break;
        case 1: {
            setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);
            auto* header =
                engine::LayerColor::create(theme->getColor1(), screen.width, headerHeight);
            header->setPosition(engine::Vec2(0.f, screen.height - headerHeight));
            addChild(header, kHeaderZ, NodeTag::DialogPanel);
            if (engine::Sprite* line = engine::Sprite::createWithSpriteFrameName("linewhite")) {
                const float lineWidth = line->getContentSize().width;
                if (lineWidth > 0.f)
                    line->setScaleX(screen.width / lineWidth);
                line->setPosition(engine::Vec2(screen.width / 2.f, screen.height - headerHeight));
                addChild(line, kLineZ);
            }
            break;
        }
        case 2: {
            engine::Node* header = getChildByTag(NodeTag::DialogPanel);
            WobleButton* back = createUiButton(
                "btnback", "btnback", "", engine::ui::TextureResType::PLIST,
                [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { touchEvent(s, t); },
                kBackButtonTag);
            if (header && back) {
                back->setScale9Enabled(false);
                back->setAnchorPoint(engine::Vec2(0.f, 0.5f));
                back->setPosition(engine::Vec2(screen.width * 0.025f,
                                               headerHeight - ZunNode::getHeightSafe(0.06f)));
                header->addChild(back, 1);
            }
            break;
        }
        case 3: {
            _webView = engine::ui::WebView::create();
            _webView->setAnchorPoint(engine::Vec2(0.f, 0.f));
            _webView->setPosition(engine::Vec2(0.f, 0.f));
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
    if (type != engine::ui::Widget::TouchEventType::ENDED)
        return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || node->getTag() != kBackButtonTag)
        return;
    if (_webView)
        _webView->loadHTMLString("", "");
    SndProcessor::getInstance()->playClick();
    if (isReturnableCaller(_callerTag)) {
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
