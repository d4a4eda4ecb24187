/*
 * Builds a notification event and delivers it at once, even while the dispatcher is switched off.
 */
#include "content/ContentNotifications.h"

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"

void postContentNotification(int code, const char* name, const char* data) {
    ContentNotification event;
    event.code = code;
    if (name != nullptr)
        event.name = name;
    if (data != nullptr)
        event.values.set("data", engine::Value(data));

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr)
        return;
    // Only the call that switched the dispatcher on switches it off again, so a nested post from a
    // listener does not cut off the outer delivery.
    const bool wasEnabled = dispatcher->isEnabled();
    if (!wasEnabled)
        dispatcher->setEnabled(true);
    dispatcher->dispatchEvent(&event);
    if (!wasEnabled)
        dispatcher->setEnabled(false);
}
