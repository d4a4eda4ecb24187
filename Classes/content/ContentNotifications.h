#pragma once

// Posts the game's in-process notification (the custom event "_notification" with a code, a
// name and optional text under "data") for the content classes.
// TODO: replace with ZunUtils::sendNotification and the Notification event once they exist;
// ContentNotification has the same members so listeners read it the same way.

#include <string>

#include "engine/base/Value.h"
#include "engine/events/Event.h"

struct ContentNotification : public engine::EventCustom {
    ContentNotification() : engine::EventCustom("_notification") {}
    int code = 0;
    std::string name;
    engine::ValueMap values;
};

// Delivers the notification synchronously to every "_notification" listener. When the event
// dispatcher is switched off (a dialog transition runs) it is switched on for the delivery
// only. data may be null.
void postContentNotification(int code, const char* name, const char* data);
