/*
 * Builds a single scene that shows many of the engine's drawing features side by side: sprites,
 * sheet frames, a nine-slice panel, text, vector shapes, clipping, actions and particles. Two
 * helpers compute textures pixel by pixel, so part of the scene needs no art files. The search
 * path is set before the first file is asked for, and parts whose files are missing are replaced
 * by system text or left out. Positions are fractions of the window size, and text sizes go
 * through one common scale.
 */
#include "DemoScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// A paw print (pad and four toes) in one colour on transparent ground, with soft edges.
Texture2D* makePawTexture(int size, Color3B color) {
    // The cast comes first, so the product is worked out in size_t and not in int.
    std::vector<uint8_t> px(static_cast<std::size_t>(size) * size * 4, 0);
    struct Blob {
        float x, y, rx, ry;
    };
    const float s = static_cast<float>(size);
    // Centres and radii are shares of the picture's size. At 160 pixels the pad is centred on (80,
    // 105.6) with radii of 38.4 and 32.
    const Blob blobs[] = {{0.5f, 0.66f, 0.24f, 0.2f},
                          {0.22f, 0.38f, 0.1f, 0.13f},
                          {0.4f, 0.24f, 0.1f, 0.13f},
                          {0.6f, 0.24f, 0.1f, 0.13f},
                          {0.78f, 0.38f, 0.1f, 0.13f}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float cover = 0.f;
            for (const Blob& b : blobs) {
                float dx = (x + 0.5f - b.x * s) / (b.rx * s),
                      dy = (y + 0.5f - b.y * s) / (b.ry * s);
                // Distance in units of the ellipse's radii: 0 at its centre, 1 on its outline and
                // more outside. The 0.5 above measures from the middle of the pixel.
                float d = std::sqrt(dx * dx + dy * dy);
                float edge = 1.5f / (b.rx * s);  // about 1.5 pixels of soft edge
                // The cover falls from 1 to 0 just inside the outline. For the pad at 160 pixels
                // the edge is 1.5 / 38.4 = 0.039, so pixels up to d = 0.961 are solid. Taking the
                // maximum joins the five blobs without adding them up where they meet.
                cover = std::max(cover, std::clamp((1.f - d) / edge, 0.f, 1.f));
            }
            uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            // The colour is written for fully transparent pixels as well, so blending between
            // neighbouring pixels does not pull a dark tone into the soft edge.
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = static_cast<uint8_t>(cover * 255.f);
        }
    }
    return Texture2D::createWithRGBA(px.data(), size, size);
}

// A cream panel with a darker rim and rounded corners, meant for nine-slice stretching.
Texture2D* makePanelTexture(int size, int radius) {
    std::vector<uint8_t> px(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The nearest point of an inner square that lies radius pixels inside the border. The
            // distance to it is 0 in the middle, grows straight towards the sides and is round at
            // the corners. The radius must not exceed half the size, as std::clamp needs its lower
            // bound to be no greater than its upper.
            float cx = std::clamp(x + 0.5f, float(radius), float(size - radius));
            float cy = std::clamp(y + 0.5f, float(radius), float(size - radius));
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // With size 96 and radius 30, the corner pixel has d = 41.7 and gets no cover. A pixel
            // halfway along the side has d = 29.5 and is fully covered.
            float cover = std::clamp(radius - d + 0.5f, 0.f, 1.f);
            // Along a straight side this marks the outer six pixels: with radius 30 their
            // distances run from 29.5 down to 24.5, all above 24.
            bool rim = d > radius - 6.f;
            uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = rim ? 196 : 255;
            p[1] = rim ? 150 : 246;
            p[2] = rim ? 102 : 228;
            p[3] = static_cast<uint8_t>(cover * 255.f);
        }
    }
    return Texture2D::createWithRGBA(px.data(), size, size);
}

std::string artDirectory() {
    // The order is the order of preference: the first directory that holds a "fonts" folder wins.
    // An empty result makes the scene leave the search paths as they are.
    for (const char* dir : {"d4", "d3", "d5", "d2", "d1"}) {
        if (FileUtils::getInstance()->isDirectoryExist(std::string(dir) + "/fonts"))
            return dir;
    }
    return "";
}

// Text sizes are given for a 1080-wide screen.
float textScale() {
    // A window 540 wide gives 0.5, so a text of size 54 is made at 27.
    return Director::getInstance()->getWinSize().width / 1080.f;
}

Label* bodyText(const std::string& text, const char* font, float size, Color3B color) {
    Label* l = Label::createWithSystemFont(text, font, size * textScale());
    l->setTextColor(Color4B(color, 255));
    return l;
}

}  // namespace

Scene* createDemoScene() {
    const std::string art = artDirectory();
    if (!art.empty())
        FileUtils::getInstance()->setSearchPaths({art});

    Scene* scene = Scene::create();
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;

    scene->addChild(
        LayerGradient::create(Color4B(255, 241, 214, 255), Color4B(250, 200, 160, 255)));

    // A null label means that the bitmap font could not be loaded, and the title is then written
    // in a system font.
    if (Label* title = Label::createWithBMFont("fonts/button.fnt", "Paw Pairs")) {
        title->setPosition(W / 2, H * 0.93f);
        title->setScale(2.f * textScale());
        scene->addChild(title);
    } else {
        Label* fallback = bodyText("Paw Pairs", "AvenirNext-Bold", 110, Color3B(120, 60, 30));
        fallback->setPosition(W / 2, H * 0.93f);
        scene->addChild(fallback);
    }

    // Generated sprites: plain, rotated, flipped, tinted, faded and one turning like a card.
    Texture2D* paw = makePawTexture(160, Color3B(255, 255, 255));
    const char* captions[] = {"plain", "rotated", "flipped", "tinted", "faded", "orbit"};
    // Six columns, from 0.1 to 0.9 of the width in steps of 0.16. The bound has to match the
    // number of captions, which are read with the same index.
    for (int i = 0; i < 6; ++i) {
        Sprite* s = Sprite::createWithTexture(paw);
        s->setPosition(W * (0.1f + 0.16f * i), H * 0.82f);
        s->setScale(textScale());
        // The paw texture is white, so the tint shows as exactly this colour.
        s->setColor(i == 3 ? Color3B(80, 170, 200) : Color3B(230, 120, 90));
        if (i == 1)
            s->setRotation(30.f);
        if (i == 2)
            s->setFlippedY(true);
        if (i == 4)
            s->setOpacity(110);
        if (i == 5) {
            // The first half turns from 0 to -90 degrees, where the card is edge-on. The second
            // starts at 270, which is the same direction as -90, so the turn goes on without a
            // jump. One round takes 1.2 s.
            s->runAction(RepeatForever::create(
                Sequence::create({OrbitCamera::create(0.6f, 0.5f, 0.f, 0.f, -90.f, 0.f, 0.f),
                                  OrbitCamera::create(0.6f, 0.5f, 0.f, 270.f, -90.f, 0.f, 0.f)})));
        }
        scene->addChild(s);
        Label* cap = bodyText(captions[i], "AvenirNext-Regular", 30, Color3B(90, 50, 30));
        cap->setPosition(s->getPositionX(), H * 0.77f);
        scene->addChild(cap);
    }

    // Frames of the interface sheet, when the art has been generated.
    if (SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/gui_sheet.plist")) {
        auto names = SpriteFrameCache::getInstance()->getSpriteFrameNames("sheets/gui_sheet.plist");
        // Limited to the six columns of the row; a sheet with fewer frames fills fewer of them.
        const int shown = std::min<int>(static_cast<int>(names.size()), 6);
        for (int i = 0; i < shown; ++i) {
            Sprite* s = Sprite::createWithSpriteFrameName(names[i]);
            // Each frame fits its column, whatever the screen width.
            const float fit = std::min(
                1.f, W * 0.14f / std::max(s->getContentSize().width, s->getContentSize().height));
            s->setScale(fit);
            s->setPosition(W * (0.1f + 0.16f * i), H * 0.7f);
            scene->addChild(s);
        }
    }

    // A nine-slice panel with text in several scripts.
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::create(makePanelTexture(96, 30), Rect(0, 0, 96, 96)), Rect(32, 32, 32, 32));
    panel->setPreferredSize(Size(W * 0.9f, H * 0.27f));
    panel->setPosition(W / 2, H * 0.5f);
    scene->addChild(panel);
    // The lines below are children of the panel, so they are placed by its size and not by the
    // window's.
    const Size ps = panel->getContentSize();
    const Color3B brown(92, 52, 28);
    struct Line {
        const char* text;
        const char* font;
        float size;
    };
    const Line lines[] = {{"Find every pair of pets!", "AvenirNext-Bold", 54},
                          {"Příliš žluťoučký kůň úpěl ďábelské ódy", "AvenirNext-Regular", 40},
                          {"Найди все пары питомцев", "AvenirNext-Regular", 44},
                          {"找到所有的宠物配对 · 记忆游戏", "AvenirNext-Regular", 44},
                          {"모든 애완동물 짝을 찾으세요", "AvenirNext-Regular", 44}};
    // The bound is the number of entries in lines and has to change with it. The heights go from
    // 0.85 of the panel down to 0.17.
    for (int i = 0; i < 5; ++i) {
        Label* l = bodyText(lines[i].text, lines[i].font, lines[i].size, brown);
        l->setPosition(ps.width / 2, ps.height * (0.85f - 0.17f * i));
        panel->addChild(l);
    }

    // Outlined button-like text, a wrapped paragraph and vector shapes.
    Label* outlined = bodyText("Play", "AvenirNext-Bold", 90, Color3B(255, 255, 255));
    outlined->enableOutline(Color4B(120, 40, 20, 255), 5);
    DrawNode* button = DrawNode::create();
    const float k = textScale();
    // The corners lie evenly about the origin, so the node's position is the middle of the shape.
    // It measures 340 by 130 on a window 1080 wide.
    const Vec2 corners[4] = {
        {-170 * k, -65 * k}, {170 * k, -65 * k}, {170 * k, 65 * k}, {-170 * k, 65 * k}};
    button->drawPolygon(corners, 4, Color4F(0.96f, 0.45f, 0.38f, 1.f), 4.f,
                        Color4F(0.7f, 0.25f, 0.2f, 1.f));
    button->setPosition(W * 0.26f, H * 0.3f);
    scene->addChild(button);
    outlined->setPosition(W * 0.26f, H * 0.3f);
    // Added after the shape at the same place and the same z, so the text is drawn on top of it.
    scene->addChild(outlined);
    Label* para = bodyText(
        "Turn two cards over. Same pets stay open, different pets turn back. Match quickly for "
        "combos "
        "and a time bonus.",
        "AvenirNext-Regular", 34, brown);
    // Starting at half the width with a left anchor, the wrapped text ends at 0.92 of the width at
    // the latest.
    para->setMaxLineWidth(W * 0.42f);
    para->setAnchorPoint(Vec2(0.f, 0.5f));
    para->setPosition(W * 0.5f, H * 0.3f);
    scene->addChild(para);

    DrawNode* shapes = DrawNode::create(3.f);
    shapes->drawSolidCircle(Vec2(W * 0.1f, H * 0.2f), 40, 0, 40, Color4F(0.45f, 0.3f, 0.8f, 1.f));
    shapes->drawCircle(Vec2(W * 0.22f, H * 0.2f), 40, 0, 40, true, Color4F(0.2f, 0.5f, 0.8f, 1.f));
    shapes->drawSegment(Vec2(W * 0.3f, H * 0.18f), Vec2(W * 0.45f, H * 0.22f), 8,
                        Color4F(0.95f, 0.75f, 0.2f, 1.f));
    scene->addChild(shapes);

    // A clipped list that scrolls upwards and starts again.
    DrawNode* stencil = DrawNode::create();
    // The stencil gives the clipping area by its shape and is not shown itself, so its colour does
    // not matter.
    stencil->drawSolidRect(Vec2(0, 0), Vec2(W * 0.4f, H * 0.14f), Color4F::BLACK);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(W * 0.55f, H * 0.05f);
    scene->addChild(clip);
    DrawNode* frame = DrawNode::create(3.f);
    // The frame is a child of the scene and not of the clipping node, so its line, two units
    // outside the window on each side, is not cut off.
    frame->drawRect(Vec2(-2, -2), Vec2(W * 0.4f + 2, H * 0.14f + 2),
                    Color4F(0.6f, 0.35f, 0.2f, 1.f));
    frame->setPosition(clip->getPosition());
    scene->addChild(frame);
    const float rowH = 70.f * textScale();
    Node* rows = Node::create();
    clip->addChild(rows);
    for (int i = 0; i < 12; ++i) {
        LayerColor* row = LayerColor::create(
            i % 2 ? Color4B(255, 250, 238, 255) : Color4B(250, 226, 196, 255), W * 0.4f, rowH);
        // Rows hang down from the top edge of the clip window. On a screen of 1080 by 1920 the
        // window is 268.8 high and a row 70, so the first row starts at 198.8 and the twelfth at
        // -571.2.
        row->setPosition(0, -rowH * (i + 1) + H * 0.14f);
        rows->addChild(row);
        Label* t = Label::createWithBMFont("fonts/store.fnt", "Row " + std::to_string(i + 1));
        if (!t)
            t = bodyText("Row " + std::to_string(i + 1), "AvenirNext-Regular", 36, brown);
        t->setScale(textScale());
        t->setPosition(W * 0.2f, rowH / 2);
        row->addChild(t);
    }
    // The list climbs eight rows in 6 s, then drops back in a step of no duration. Eight is even,
    // so the striped background looks the same before and after the drop. The rows left over must
    // still fill the window at the end: at 1080 by 1920 the last four are 280 high against 268.8.
    rows->runAction(RepeatForever::create(Sequence::create(
        {MoveBy::create(6.f, Vec2(0, rowH * 8)), MoveBy::create(0.f, Vec2(0, -rowH * 8))})));

    // Celebration sparkles, as at the end of a game.
    for (const char* effect : {"particles/pa_win.plist", "particles/pa_star.plist"}) {
        // An effect that cannot be loaded is skipped. The z of 5 puts the sparkles above the rest
        // of the scene, which was added without a z of its own.
        if (ParticleSystemQuad* sparkles = ParticleSystemQuad::create(effect)) {
            sparkles->setPosition(W * 0.75f, H * 0.2f);
            scene->addChild(sparkles, 5);
        }
    }
    return scene;
}
