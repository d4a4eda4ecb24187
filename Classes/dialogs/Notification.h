#pragma once

#include <string>

#include "engine/base/Value.h"
#include "engine/events/Event.h"
#include "framework/NotificationNames.h"

// The one in-process signal between subsystems: a custom event named kNotificationEvent with a
// code, a name and optional extras. It lives only for one send (ZunUtils::sendNotification);
// handlers copy whatever they keep.
class Notification : public engine::EventCustom {
public:
    Notification() : engine::EventCustom(kNotificationEvent) {}

    int code = 0;
    std::string name;
    // The only key in use is "data", holding the sender's text.
    engine::ValueMap values;
};
