#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "tests/render/PixelCanvas.h"

// Measures how well each label of a dialog reads against the picture under it: the scene is
// drawn in software once with the labels and once without them, and every pixel a label changes
// is compared. A label passes when its ink contrasts 4.5:1 with the picture under it, or when
// it carries its own outline that contrasts 4.5:1 with its fill (legible on any picture).
class ContrastProbe {
public:
    struct Reading {
        std::string text;
        float againstPicture = 0.f;  // median ink against the median picture under it
        float fillToOutline = 0.f;   // the label's lightest ink against its darkest
        int inkPixels = 0;
        bool passes() const { return std::max(againstPicture, fillToOutline) >= 4.5f; }
    };

    static float luminance(const rendertest::RGBA& c) {
        auto lin = [](uint8_t v) {
            const float s = v / 255.f;
            return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    }
    static float ratio(float a, float b) {
        return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
    }

    static void collectLabels(engine::Node* node, std::vector<engine::Label*>& out) {
        if (!node->isVisible())
            return;
        if (auto* label = dynamic_cast<engine::Label*>(node)) {
            if (!label->getString().empty() && label->getDisplayedOpacity() > 200)
                out.push_back(label);
        }
        for (engine::Node* child : node->getChildren())
            collectLabels(child, out);
    }

    // Reads every visible label under root as the scene draws it.
    std::vector<Reading> read(engine::Scene* scene, engine::Node* root) {
        std::vector<engine::Label*> labels;
        collectLabels(root, labels);
        _with.render(scene);
        for (engine::Label* l : labels)
            l->setVisible(false);
        _without.render(scene);
        for (engine::Label* l : labels)
            l->setVisible(true);
        std::vector<Reading> out;
        for (engine::Label* l : labels) {
            Reading r;
            r.text = l->getString();
            const engine::Rect box = worldBox(l);
            std::vector<float> ink, under;
            for (int y = std::max(0, int(box.origin.y)); y < std::min(kHeight, int(box.getMaxY()));
                 ++y) {
                for (int x = std::max(0, int(box.origin.x));
                     x < std::min(kWidth, int(box.getMaxX())); ++x) {
                    const rendertest::RGBA a = _with.at(x, y), b = _without.at(x, y);
                    if (a == b)
                        continue;
                    ink.push_back(luminance(a));
                    under.push_back(luminance(b));
                }
            }
            r.inkPixels = static_cast<int>(ink.size());
            if (ink.size() >= 8) {
                auto pct = [](std::vector<float> v, float p) {
                    std::sort(v.begin(), v.end());
                    return v[static_cast<std::size_t>(p * (v.size() - 1))];
                };
                r.againstPicture = ratio(pct(ink, 0.5f), pct(under, 0.5f));
                r.fillToOutline = ratio(pct(ink, 0.1f), pct(ink, 0.9f));
            }
            out.push_back(r);
        }
        return out;
    }

    static constexpr int kWidth = 1080, kHeight = 1920;

private:
    static engine::Rect worldBox(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        const engine::Vec2 c[4] = {n->convertToWorldSpace(engine::Vec2(0.f, 0.f)),
                                   n->convertToWorldSpace(engine::Vec2(s.width, 0.f)),
                                   n->convertToWorldSpace(engine::Vec2(0.f, s.height)),
                                   n->convertToWorldSpace(engine::Vec2(s.width, s.height))};
        float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
        for (const auto& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return engine::Rect(x0, y0, x1 - x0, y1 - y0);
    }

    rendertest::PixelCanvas _with{kWidth, kHeight};
    rendertest::PixelCanvas _without{kWidth, kHeight};
};
