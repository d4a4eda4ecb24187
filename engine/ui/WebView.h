#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

// A web page area. The desktop has no page renderer inside the game: an http or https address
// is handed to the system browser through the URL opener the platform layer installs, and the
// view shows the address in place as text. Anything else (other schemes, local files, malformed
// addresses) is refused with a clear message and the did-fail callback. The view never starts a
// program itself. HTML strings are shown as their plain text.
class WebView : public Widget {
public:
    // Opens an address outside the game; returns false when it could not.
    using UrlOpener = std::function<bool(const std::string& url)>;
    using ShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;
    using LoadingCallback = std::function<void(WebView* sender, const std::string& url)>;

    // Installs the opener (null restores the default, which refuses every address and logs it
    // without its query string).
    static void setUrlOpener(UrlOpener opener);
    // http:// or https:// followed by a host, without blanks or control characters.
    static bool isOpenableUrl(const std::string& url);
    // The address without its query string and fragment (for logs and the shown text).
    static std::string withoutQuery(const std::string& url);

    static WebView* create();
    ~WebView() override;

    void loadURL(const std::string& url);
    void loadURL(const std::string& url, bool cleanCachedData);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void loadFile(const std::string& fileName);
    // Opens the current address again.
    void reload();
    // Opening is immediate on the desktop, so there is never a load to stop.
    void stopLoading();
    bool canGoBack() const { return _historyIndex > 0; }
    bool canGoForward() const { return _historyIndex + 1 < static_cast<int>(_history.size()); }
    // Opens the previous (next) address of this view's history.
    void goBack();
    void goForward();
    // No script engine runs on the desktop: the call is logged and has no effect.
    void evaluateJS(const std::string& js);
    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    void setScalesPageToFit(bool scales) { _scalesPageToFit = scales; }
    bool getScalesPageToFit() const { return _scalesPageToFit; }
    void setBounces(bool bounces) { _bounces = bounces; }

    void setOnShouldStartLoading(ShouldStartLoading callback) {
        _onShouldStart = std::move(callback);
    }
    void setOnDidFinishLoading(LoadingCallback callback) { _onDidFinish = std::move(callback); }
    void setOnDidFailLoading(LoadingCallback callback) { _onDidFail = std::move(callback); }
    void setOnJSCallback(LoadingCallback callback) { _onJSCallback = std::move(callback); }

    // What the view shows and why the last load failed (empty after a success).
    const std::string& getURL() const { return _currentUrl; }
    const std::string& getLastError() const { return _lastError; }
    std::string getShownText() const;

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    std::string describe() const override { return "WebView"; }

protected:
    WebView();
    bool init() override;
    void onSizeChanged() override;

    // Opens url; history says whether it becomes a new history entry.
    bool navigate(const std::string& url, bool addToHistory);
    void fail(const std::string& url, const std::string& message);
    void showText(const std::string& text);

    Label* _label = nullptr;
    std::string _currentUrl;
    std::string _lastError;
    std::string _jsScheme;
    std::vector<std::string> _history;
    int _historyIndex = -1;
    bool _scalesPageToFit = false;
    bool _bounces = true;
    bool _blank = true;
    ShouldStartLoading _onShouldStart;
    LoadingCallback _onDidFinish;
    LoadingCallback _onDidFail;
    LoadingCallback _onJSCallback;
};

}  // namespace engine::ui
