/*
 * Draws a chart once, from sizes given as fractions of the node's own width and height, so the
 * content size has to be set before build runs. Places along both axes are fractions multiplied by
 * the plot area, which keeps ticks and dots on one scale. The fixed axes and grid lie lowest, the
 * data line sits above them in its own node so that it can be animated alone, and the labels lie
 * on top.
 */
#include "widgets/LinePlot.h"

#include <algorithm>

#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/ContentScale.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"

namespace {

const engine::Color3B kTextColor(96, 56, 32);
const engine::Color4F kAxisColor(96 / 255.f, 56 / 255.f, 32 / 255.f, 1.f);
const engine::Color4F kGridColor(96 / 255.f, 56 / 255.f, 32 / 255.f, 0.18f);
constexpr int kGamesTicks = 6;

}  // namespace

LinePlot* LinePlot::create(const engine::Size& size, const Content& content, bool animate) {
    auto* plot = new LinePlot();
    plot->autorelease();
    plot->setContentSize(size);
    plot->build(content, animate);
    return plot;
}

engine::Label* LinePlot::addText(const std::string& text, float height, const engine::Vec2& anchor,
                                 const engine::Vec2& at, int tag, bool grows) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/store.fnt", text);
    if (!label)
        return nullptr;
    // Sized to the plot. The player's larger text makes the title and the newest value larger
    // still; the ticks keep their size, which the axes' spacing is made for.
    const float lineHeight = label->getContentSize().height / (grows ? engine::textScale() : 1.f);
    // A growing label with content height 40, text scale 1.5 and asked height 24 gets a line
    // height of 26.7 and a scale of 0.9, which draws it 36 tall, 1.5 times the asked height. A
    // height of zero falls back to scale 1 and avoids the division.
    label->setScale(lineHeight > 0.f ? height / lineHeight : 1.f);
    label->setColor(kTextColor);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    addChild(label, 2, tag);
    return label;
}

void LinePlot::build(const Content& content, bool animate) {
    _values = content.values;
    const engine::Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    const float text = 0.1f * h;

    // The title row, then the area inside the axes with room for the labels around it.
    if (engine::Label* title = addText(content.title, 1.2f * text, engine::Vec2(0.f, 1.f),
                                       engine::Vec2(0.04f * w, 0.97f * h), kTitleTag, true)) {
        // A long title leaves the right quarter to the newest value.
        const float room = 0.7f * w;
        // The content size leaves out the node's scale, so it is applied here. At w = 400 the room
        // is 280, and a title 350 wide has its scale multiplied by 0.8.
        const float width = title->getContentSize().width * title->getScaleX();
        if (width > room)
            title->setScale(title->getScaleX() * room / width);
    }
    if (!_values.empty() && content.format)
        addText(content.format(_values.back()), 1.2f * text, engine::Vec2(1.f, 1.f),
                engine::Vec2(0.96f * w, 0.97f * h), kLatestTag, true);
    _area = engine::Rect(0.17f * w, 0.3f * h, 0.78f * w, 0.46f * h);
    const float left = _area.getMinX();
    const float right = _area.getMaxX();
    const float bottom = _area.getMinY();
    const float top = _area.getMaxY();

    engine::DrawNode* axes = engine::DrawNode::create(std::max(1.f, 0.006f * h));
    addChild(axes, 0, kAxesTag);
    const PlotAxis& axis = content.axis;
    for (size_t i = 0; i < axis.ticks.size(); ++i) {
        const float y =
            bottom + static_cast<float>(axis.fraction(axis.ticks[i])) * _area.size.height;
        // The first tick of a value axis lies on the games axis line, so it gets no grid line.
        if (i > 0)
            axes->drawLine(engine::Vec2(left, y), engine::Vec2(right, y), kGridColor);
        axes->drawLine(engine::Vec2(left - 0.015f * w, y), engine::Vec2(left, y), kAxisColor);
        // Value labels take tags from 10 and game labels from 30, so more than 20 value ticks
        // would make the tags overlap.
        if (content.format)
            addText(content.format(axis.ticks[i]), text, engine::Vec2(1.f, 0.5f),
                    engine::Vec2(left - 0.025f * w, y), kValueTicks + static_cast<int>(i));
    }
    const int games = static_cast<int>(_values.size());
    // With no values gamesAxis still gives a tick at 1 and gameFraction places it at 0.5, so an
    // empty plot shows one label in the middle.
    const PlotAxis gameAxis = gamesAxis(games, kGamesTicks);
    for (size_t i = 0; i < gameAxis.ticks.size(); ++i) {
        const int game = static_cast<int>(gameAxis.ticks[i]);
        const float x = left + static_cast<float>(gameFraction(game, games)) * _area.size.width;
        axes->drawLine(engine::Vec2(x, bottom), engine::Vec2(x, bottom - 0.03f * h), kAxisColor);
        addText(std::to_string(game), text, engine::Vec2(0.5f, 1.f),
                engine::Vec2(x, bottom - 0.045f * h), kGameTicks + static_cast<int>(i));
    }
    axes->drawLine(engine::Vec2(left, bottom), engine::Vec2(left, top), kAxisColor);
    axes->drawLine(engine::Vec2(left, bottom), engine::Vec2(right, bottom), kAxisColor);
    addText(content.caption, text, engine::Vec2(0.5f, 0.f),
            engine::Vec2(_area.getMidX(), 0.03f * h), kCaptionTag);

    // The line and its dots, in a node standing on the games axis so that it can rise from it.
    engine::Node* series = engine::Node::create();
    series->setAnchorPoint(engine::Vec2(0.f, 0.f));
    series->setContentSize(_area.size);
    series->setPosition(_area.origin);
    addChild(series, 1, kSeriesTag);
    engine::DrawNode* line = engine::DrawNode::create();
    series->addChild(line);
    for (int i = 0; i < games; ++i) {
        const float x = static_cast<float>(gameFraction(i + 1, games)) * _area.size.width;
        const float y =
            static_cast<float>(axis.fraction(_values[static_cast<size_t>(i)])) * _area.size.height;
        // Kept in the plot's space for getPoints(); the drawing below subtracts the origin again
        // because the series node already stands there.
        _points.push_back(engine::Vec2(x, y) + _area.origin);
    }
    const float radius = std::max(1.f, 0.012f * h);
    // Segments are drawn before the dots so that the dots cover their ends; a single game makes no
    // segment.
    for (int i = 1; i < games; ++i)
        line->drawSegment(_points[static_cast<size_t>(i - 1)] - _area.origin,
                          _points[static_cast<size_t>(i)] - _area.origin, 0.5f * radius,
                          content.color);
    for (int i = 0; i < games; ++i) {
        const bool newest = i == games - 1;
        line->drawDot(_points[static_cast<size_t>(i)] - _area.origin,
                      newest ? 2.f * radius : radius, content.color);
    }
    if (animate && games > 0) {
        // Scaling about the bottom-left anchor flattens the line onto the games axis at first. The
        // stored points are already final and do not follow the animation.
        series->setScaleY(0.f);
        series->runAction(engine::EaseQuadraticActionOut::create(
            engine::ScaleTo::create(kRiseSeconds, 1.f, 1.f)));
    }
}
