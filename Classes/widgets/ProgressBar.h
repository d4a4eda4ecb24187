#pragma once

#include <string>

#include "engine/scene/Sprite.h"

// A bar: the sprite itself is the frame, with a fill picture (child tag 1) scaled to
// current / target and an optional caption "current/target" (child tag 2). Names with a
// three-letter extension are files (the frame under "images/", the fill as named); other names
// are sprite frames of a loaded sheet.
class ProgressBar : public engine::Sprite {
public:
    static constexpr int kFillTag = 1;
    static constexpr int kCaptionTag = 2;

    // Null when the frame, the fill or the caption font cannot be loaded.
    static ProgressBar* create(const std::string& framePicture, const std::string& fillPicture,
                               int currentValue, int targetValue, const std::string& fontFile,
                               float labelScale = 1.f, bool showLabel = true);

    void setCurrentValue(int value) { _currentValue = value; }
    void setTargetValue(int value) { _targetValue = value; }
    int getCurrentValue() const { return _currentValue; }
    int getTargetValue() const { return _targetValue; }
    // Rescales the fill (92 % of the frame's width when full) and rewrites the caption. With a
    // target of 0 or less there is no ratio: the fill is drawn empty.
    void redraw();

    engine::Sprite* getFill() const { return _fill; }

protected:
    ProgressBar() = default;

private:
    bool initBar(const std::string& framePicture, const std::string& fillPicture, int currentValue,
                 int targetValue, const std::string& fontFile, float labelScale, bool showLabel);

    std::string _fillName;
    std::string _fontFile;
    engine::Sprite* _fill = nullptr;
    float _labelScale = 1.f;
    int _currentValue = 0;
    int _targetValue = 0;
    bool _showLabel = true;
};
