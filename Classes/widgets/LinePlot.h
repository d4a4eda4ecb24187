#pragma once

// A plot of one value per game, drawn with the engine's shapes: the title with the newest value
// on its right, the value axis on the left with ticks and their labels, the games axis below
// with its ticks, labels and caption, a light grid, and the values as a line with a dot on each
// game (the newest one larger). One game is a single dot in the middle. Unless motion is to be
// spared, the line rises from the games axis once when the plot is made.

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Node.h"
#include "widgets/PlotAxis.h"

namespace engine {
class Label;
}  // namespace engine

class LinePlot : public engine::Node {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kLatestTag = 2;    // the newest value, right of the title
    static constexpr int kSeriesTag = 3;    // the line and its dots
    static constexpr int kAxesTag = 4;      // the axes, grid and tick marks
    static constexpr int kCaptionTag = 5;   // under the games axis
    static constexpr int kValueTicks = 10;  // + i: the label of value tick i
    static constexpr int kGameTicks = 30;   // + i: the label of games tick i
    static constexpr float kRiseSeconds = 0.6f;

    struct Content {
        std::string title;
        std::string caption;         // under the games axis
        std::vector<double> values;  // oldest first
        PlotAxis axis;
        std::function<std::string(double)> format;  // a value as the game writes it
        engine::Color4F color;
    };

    static LinePlot* create(const engine::Size& size, const Content& content, bool animate);

    const std::vector<double>& getValues() const { return _values; }
    // The dots' places in the plot's own space, oldest first.
    const std::vector<engine::Vec2>& getPoints() const { return _points; }
    // The area inside the axes, in the plot's own space.
    const engine::Rect& getPlotArea() const { return _area; }

    std::string describe() const override { return "LinePlot"; }

protected:
    LinePlot() = default;

private:
    void build(const Content& content, bool animate);
    engine::Label* addText(const std::string& text, float height, const engine::Vec2& anchor,
                           const engine::Vec2& at, int tag, bool grows = false);

    std::vector<double> _values;
    std::vector<engine::Vec2> _points;
    engine::Rect _area;
};
