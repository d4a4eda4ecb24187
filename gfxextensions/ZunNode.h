#pragma once

// Layout in fractions of the screen. Two rectangles are set once at start: the visible
// rectangle (the whole screen in design units) and the safe rectangle (the art's design area
// scaled uniformly to fit inside the visible rectangle and centred in it). Every node can then
// be placed and sized in fractions of either, or of its parent.
//
// "Relative" operations use the node's parent's content size as the reference, or the visible
// size for a node without a parent; the visible origin is never added. Three exceptions always
// use the visible size: getRelPositionRelative, getWidthRelative and getHeightRelative.
// A zero-sized reference is not guarded against: callers lay out inside sized parents.

#include "engine/math/Geometry.h"

namespace engine {
class Node;
}

class ZunNode {
public:
    // Process-wide layout values, written by initWithVisibleRect / initWithSafeRect at start.
    static engine::Rect visiblerect;
    static engine::Rect saferect;
    static float ptmscale;
    static float designscale;
    static float minsafesize;
    // The larger side of the safe rectangle; nothing sets or reads it.
    static float maxsafesize;

    // Set-up. initWithVisibleRect must come first: initWithSafeRect fits into it.
    static void initWithVisibleRect(const engine::Rect& rect);
    // Stores ptm and design, fits rect's size into the visible size (uniform scale, the smaller
    // of the two ratios), centres it (visible origin not added, rect's origin overwritten) and
    // sets minsafesize to the fitted shorter side.
    static void initWithSafeRect(const engine::Rect& rect, float ptm, float design);
    static engine::Rect getRelativeRect() { return visiblerect; }
    static float getSafeSizeMin() { return minsafesize; }
    static float getPtmScale() { return ptmscale; }
    // The screen is wider than tall: the menu and the board lay out across the width (the
    // safe rectangle stays the art's portrait shape, so pop-ups keep theirs).
    static bool isLandscape() { return visiblerect.size.width > visiblerect.size.height; }
    static float getDesignScale() { return designscale; }

    // Fractions of the safe rectangle.
    static float getPositionXsafe(float f);
    static float getPositionYsafe(float f);
    static engine::Vec2 getPositionSafe(float fx, float fy);
    static void setPositionSafe(engine::Node* node, float fx, float fy);
    static void setPositionSafe(engine::Node* node, const engine::Vec2& fractions);
    static float getWidthSafe(float f);
    static float getHeightSafe(float f);
    static float getRelPositionXsafe(const engine::Node* node);
    static float getRelPositionYsafe(const engine::Node* node);
    static engine::Vec2 getRelPositionSafe(const engine::Node* node);
    static float getRelWidthSafe(const engine::Node* node);
    static float getRelHeightSafe(const engine::Node* node);

    // Fractions of the parent's content size (the visible size without a parent).
    static float getPositionXrelative(const engine::Node* node, float f);
    static float getPositionYrelative(const engine::Node* node, float f);
    static engine::Vec2 getPositionRelative(const engine::Node* node, float fx, float fy);
    static void setPositionXrelative(engine::Node* node, float f);
    static void setPositionYrelative(engine::Node* node, float f);
    static void setPositionRelative(engine::Node* node, float fx, float fy);
    static void setPositionRelative(engine::Node* node, const engine::Vec2& fractions);
    static float getRelPositionXrelative(const engine::Node* node);
    static float getRelPositionYrelative(const engine::Node* node);
    static float getRelWidthRelative(const engine::Node* node);
    static float getRelHeightRelative(const engine::Node* node);

    // Scales node down (never up, keeping its proportions) so that its width in its parent's
    // space is at most maxWidth: a text longer in some language shrinks instead of leaving the
    // room it was given.
    static void fitWidth(engine::Node* node, float maxWidth);

    // Always fractions of the visible size, whatever the node's parent.
    static engine::Vec2 getRelPositionRelative(const engine::Node* node);
    static float getWidthRelative(float f);
    static float getHeightRelative(float f);

private:
    // The parent's content size, or the visible size for a node without a parent.
    static engine::Size referenceSize(const engine::Node* node);
};
