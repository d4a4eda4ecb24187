#pragma once

#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "framework/ZUNInterface.h"

namespace engine::ui {
class WebView;
}

// A web page inside the game: a header bar with a back button above a web view loading one
// address. Only http and https addresses are loaded. The back button empties the view, brings
// back the dialog that opened it (messages or settings) and slides out to the right.
class WebViewDialog : public Dialog, public ZUNGuiDelegate {
public:
    static constexpr int kBackButtonTag = ButtonTag::BackToMenu;
    static constexpr const char* kWebViewName = "web";

    static WebViewDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // Set by the opener before run().
    void setUrl(const std::string& url) { _url = url; }
    void setScalesPageToFit(bool scales) { _scalesPageToFit = scales; }
    void setCallerTag(int tag) { _callerTag = tag; }
    const std::string& getUrl() const { return _url; }
    int getCallerTag() const { return _callerTag; }
    bool getScalesPageToFit() const { return _scalesPageToFit; }

    // Whether a navigation may start: http and https addresses only.
    static bool shouldStartLoading(const std::string& url);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    void onNotification(engine::EventCustom*) override {}

    void onDialogButtonClick(const char*, int, const char*) override {}

    engine::ui::WebView* getWebView() const { return _webView; }

protected:
    WebViewDialog() = default;

private:
    std::string _url;
    int _callerTag = 0;
    bool _scalesPageToFit = false;
    engine::ui::WebView* _webView = nullptr;
};
