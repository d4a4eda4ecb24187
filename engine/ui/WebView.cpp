/*
 * Turns every request to show something into text on one centred label, after handing http and
 * https addresses to a process-wide opener function. Address loads, reloads and history steps all
 * pass through navigate, which asks the should-start callback, checks the address, calls the
 * opener and only then updates the view's state; refusals and opener failures go to fail instead.
 * HTML strings skip that path and are reduced to plain text. Public calls that can run callbacks
 * hold a reference to the view until they are done with its members.
 */
#include "engine/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"

namespace engine::ui {

namespace {

constexpr const char* kFontName = "AvenirNext-Regular";
constexpr float kFontSize = 28.f;
constexpr float kMargin = 24.f;
const Color4B kPageColor{250, 247, 240, 255};
const Color4B kTextColor{70, 50, 40, 255};

// The opener the platform layer installed (part of the web view's class state).
WebView::UrlOpener& installedOpener() {
    // Built on first use, so an opener can be installed at any point of start-up. All web views
    // share it.
    static WebView::UrlOpener opener;
    return opener;
}

bool defaultOpener(const std::string& url) {
    std::fprintf(stderr, "webview: no way to open links is installed; not opening %s\n",
                 WebView::withoutQuery(url).c_str());
    return false;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The readable text of an HTML document: tags dropped, a few entities decoded, blanks folded.
std::string plainTextOf(const std::string& html) {
    // For example, "<p>Hi <b>you</b></p><p>A&amp;B</p>" becomes "Hi you", a line break, then
    // "A&B": the first tag adds no break while the output is empty, the second p adds none after a
    // break, and the last one is trimmed at the end.
    std::string out;
    bool inTag = false;
    bool tagNameDone = false;
    std::string tag;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (inTag) {
            if (c == '>') {
                inTag = false;
                const std::string t = lower(tag);
                const bool breaks = t == "br" || t == "br/" || t == "p" || t == "/p" ||
                                    t == "div" || t == "/div" || t == "li" ||
                                    (t.size() == 2 && t[0] == 'h') ||
                                    (t.size() == 3 && t[0] == '/' && t[1] == 'h');
                // Adjacent block tags give a single break, and a blank folded in just before it is
                // removed so lines don't end in a space.
                if (breaks && !out.empty() && out.back() != '\n') {
                    if (out.back() == ' ')
                        out.pop_back();
                    out += '\n';
                }
                // Scripts and style sheets are not text.
                if (t == "script" || t == "style") {
                    // Lower-casing keeps byte positions, so an index found in the copy is valid in
                    // html. Stopping one before the closing tag lets the loop's increment land on
                    // its '<', and it is then parsed as an ordinary tag; without a closing tag the
                    // rest of the document is dropped.
                    const auto close = lower(html).find("</" + t, i);
                    i = close == std::string::npos ? html.size() : close - 1;
                }
            } else if (!tagNameDone) {
                // The name ends at the first blank, so attributes are ignored and "<br />" is read
                // as "br".
                if (std::isspace(static_cast<unsigned char>(c))) {
                    tagNameDone = true;
                } else {
                    tag += c;
                }
            }
            continue;
        }
        if (c == '<') {
            inTag = true;
            tagNameDone = false;
            tag.clear();
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, const char*> entities[] = {
                {"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},
                {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
            bool matched = false;
            for (const auto& [name, text] : entities) {
                const std::string n(name);
                if (html.compare(i, n.size(), n) == 0) {
                    out += text;
                    // The loop's own increment skips the last character. Decoded text is not
                    // scanned again, so "&amp;lt;" yields "&lt;" and not "<".
                    i += n.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ' && out.back() != '\n')
                out += ' ';
            continue;
        }
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n'))
        out.pop_back();
    return out;
}

}  // namespace

// ---- addresses ----

void WebView::setUrlOpener(UrlOpener opener) {
    installedOpener() = std::move(opener);
}

bool WebView::isOpenableUrl(const std::string& url) {
    // Bytes above 127 pass; only blanks, control characters and DEL are refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    const std::string l = lower(url);
    std::size_t hostStart = 0;
    if (l.rfind("https://", 0) == 0) {
        hostStart = 8;
    } else if (l.rfind("http://", 0) == 0) {
        hostStart = 7;
    } else {
        return false;
    }
    return hostStart < url.size() && url[hostStart] != '/' && url[hostStart] != '?' &&
           url[hostStart] != '#';
}

std::string WebView::withoutQuery(const std::string& url) {
    const auto cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

// ---- creation ----

WebView::WebView() = default;

WebView::~WebView() = default;

WebView* WebView::create() {
    auto* w = new WebView();
    if (!w->init()) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    return w;
}

bool WebView::init() {
    if (!Widget::init())
        return false;
    _label = Label::createWithSystemFont("", kFontName, kFontSize, Size::ZERO,
                                         TextHAlignment::CENTER, TextVAlignment::CENTER);
    // The view still works without a label; showText then does nothing and getShownText returns an
    // empty string.
    if (_label) {
        _label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _label->setTextColor(kTextColor);
        Node::addChild(_label, 1);
    }
    return true;
}

void WebView::onSizeChanged() {
    if (!_label)
        return;
    _label->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
    // A view 400 wide leaves 352 for the text; at 48 or less the width stays at 0 rather than
    // going negative.
    _label->setDimensions(std::max(0.f, _contentSize.width - 2.f * kMargin), 0.f);
}

void WebView::showText(const std::string& text) {
    if (_label)
        _label->setString(text);
}

std::string WebView::getShownText() const {
    return _label ? _label->getString() : std::string();
}

// ---- loading ----

void WebView::fail(const std::string& url, const std::string& message) {
    // Set before the callback runs, so the listener can read it through getLastError. The current
    // address and the history keep their values from the last success.
    _lastError = message;
    std::fprintf(stderr, "webview: %s\n", message.c_str());
    showText(message);
    _blank = false;
    if (_onDidFail)
        _onDidFail(this, url);
}

bool WebView::navigate(const std::string& url, bool addToHistory) {
    // A veto from the callback is silent: no message, no did-fail call, and the last error is left
    // as it was.
    if (_onShouldStart && !_onShouldStart(this, url))
        return false;
    if (!isOpenableUrl(url)) {
        fail(url, "Only http and https links can be opened here: " + withoutQuery(url));
        return false;
    }
    const UrlOpener& opener = installedOpener();
    // An empty function means nothing is installed, so the default refuses the address.
    const bool opened = opener ? opener(url) : defaultOpener(url);
    if (!opened) {
        fail(url, "The link could not be opened in the browser: " + withoutQuery(url));
        return false;
    }
    _lastError.clear();
    _currentUrl = url;
    _blank = false;
    if (addToHistory) {
        // A new address drops the forward part of the history.
        _history.resize(static_cast<std::size_t>(_historyIndex + 1));
        _history.push_back(url);
        // With A, B, C in the history and the index at 0, loading D leaves A, D and index 1. On
        // the first load the index is -1, so the resize gives an empty list.
        _historyIndex = static_cast<int>(_history.size()) - 1;
    }
    showText("Opened in your browser:\n" + withoutQuery(url));
    if (_onDidFinish)
        _onDidFinish(this, url);
    return true;
}

void WebView::loadURL(const std::string& url) {
    loadURL(url, false);
}

void WebView::loadURL(const std::string& url, bool) {
    // A callback may drop the last outside reference to this view; the extra one keeps the object
    // alive until navigate returns.
    retain();
    navigate(url, true);
    release();
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    retain();
    _lastError.clear();
    // The history is untouched. A later reload opens baseURL if it is an http or https address,
    // and does nothing if it is empty; the HTML itself is not kept.
    _currentUrl = baseURL;
    _blank = html.empty();
    showText(plainTextOf(html));
    if (_onDidFinish)
        _onDidFinish(this, baseURL);
    release();
}

void WebView::loadFile(const std::string& fileName) {
    retain();
    fail(fileName, "Local pages cannot be shown here: " + fileName);
    release();
}

void WebView::reload() {
    if (_currentUrl.empty() || !isOpenableUrl(_currentUrl))
        return;
    retain();
    // Passing false keeps the history as it is, so reloading adds no duplicate entry.
    navigate(_currentUrl, false);
    release();
}

void WebView::stopLoading() {}

void WebView::goBack() {
    if (!canGoBack())
        return;
    retain();
    // The index moves only after the address was opened, so a veto or a failure leaves the view at
    // its present entry.
    if (navigate(_history[static_cast<std::size_t>(_historyIndex - 1)], false))
        --_historyIndex;
    release();
}

void WebView::goForward() {
    if (!canGoForward())
        return;
    retain();
    if (navigate(_history[static_cast<std::size_t>(_historyIndex + 1)], false))
        ++_historyIndex;
    release();
}

void WebView::evaluateJS(const std::string& js) {
    std::fprintf(stderr, "webview: scripts do not run on the desktop (%zu characters ignored)\n",
                 js.size());
}

// ---- drawing ----

void WebView::draw(Renderer* renderer, const AffineTransform& transform) {
    // A plain page behind the text, so the area reads as a page.
    const Color4B c(kPageColor.r, kPageColor.g, kPageColor.b,
                    static_cast<uint8_t>(kPageColor.a * getDisplayedOpacity() / 255));
    // Corners run row by row, not around the outline; each is transformed on its own, so the page
    // follows the node's rotation and scale.
    const Vec2 corners[4] = {Vec2(0.f, 0.f), Vec2(_contentSize.width, 0.f),
                             Vec2(0.f, _contentSize.height),
                             Vec2(_contentSize.width, _contentSize.height)};
    Vertex2D v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = Vertex2D{transform.apply(corners[i]), Vec2::ZERO, c};
    renderer->drawQuad(nullptr, v);
}

}  // namespace engine::ui
