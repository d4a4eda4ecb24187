/*
 * Builds a progress bar from a frame sprite, a fill picture and an optional caption, then keeps
 * the last two in step with a pair of numbers. The factory runs the set-up once, which loads the
 * parts, adds them as tagged children and ends with a first redraw. The value setters just store
 * their number, so a change shows after the next call of redraw().
 */
#include "widgets/ProgressBar.h"

#include "engine/scene/Label.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"

namespace {
// "name.png": a "." four characters from the end marks a file name.
bool isFileName(const std::string& name) {
    // The extension must be three letters long: "bar.png" has its dot at index 3 of 7 and passes,
    // while "bar.jpeg" has a "j" at that place and is taken for a sprite frame name.
    return name.size() >= 4 && name[name.size() - 4] == '.';
}
}  // namespace

ProgressBar* ProgressBar::create(const std::string& framePicture, const std::string& fillPicture,
                                 int currentValue, int targetValue, const std::string& fontFile,
                                 float labelScale, bool showLabel) {
    auto* bar = new ProgressBar();
    if (!bar->initBar(framePicture, fillPicture, currentValue, targetValue, fontFile, labelScale,
                      showLabel)) {
        // Not yet autoreleased here, so a bar whose set-up failed is deleted by hand.
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool ProgressBar::initBar(const std::string& framePicture, const std::string& fillPicture,
                          int currentValue, int targetValue, const std::string& fontFile,
                          float labelScale, bool showLabel) {
    const bool frameOk = isFileName(framePicture) ? initWithFile("images/" + framePicture)
                                                  : initWithSpriteFrameName(framePicture);
    if (!frameOk)
        return false;
    _currentValue = currentValue;
    _targetValue = targetValue;
    _fillName = fillPicture;
    _fontFile = fontFile;
    _labelScale = labelScale;
    _showLabel = showLabel;

    _fill = isFileName(fillPicture) ? engine::Sprite::create(fillPicture)
                                    : engine::Sprite::createWithSpriteFrameName(fillPicture);
    if (!_fill)
        return false;
    // Anchored at the middle of its left edge, so that scaling in x stretches the fill to the
    // right and leaves the left end in place.
    _fill->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    addChild(_fill, 1, kFillTag);
    ZunNode::setPositionRelative(_fill, 0.04f, 0.5f);

    if (_showLabel) {
        engine::Label* caption =
            engine::Label::createWithBMFont(_fontFile, "", engine::TextHAlignment::LEFT);
        if (!caption)
            return false;
        caption->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        addChild(caption, 2, kCaptionTag);
        ZunNode::setPositionRelative(caption, 0.5f, 0.44f);
    }
    redraw();
    return true;
}

void ProgressBar::redraw() {
    if (_fill) {
        const float fillWidth = _fill->getContentSize().width;
        float ratio = 0.f;
        if (_targetValue > 0)
            ratio = static_cast<float>(_currentValue) / static_cast<float>(_targetValue);
        // A frame 500 wide at 3 of 4 gives 500 * 0.92 / 100 * 75 = 345. A fill picture 230 wide is
        // then scaled to 1.5 in x, with its height unchanged.
        const float width = getContentSize().width * 0.92f / 100.f * (ratio * 100.f);
        _fill->setScale(fillWidth > 0.f ? width / fillWidth : 0.f, 1.f);
    }
    // Looked up by tag, so a bar made without a caption gives null here and just skips the text.
    if (auto* caption = dynamic_cast<engine::Label*>(getChildByTag(kCaptionTag))) {
        caption->setScale(_labelScale);
        caption->setString(ZunUtils::string_format("%d/%d", _currentValue, _targetValue));
    }
}
