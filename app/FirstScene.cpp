/*
 * Hands the request for a first scene straight to the demo scene's factory.
 */
#include "FirstScene.h"

#include "DemoScene.h"

engine::Scene* createFirstScene() {
    return createDemoScene();
}
