#include "dialogs/Notification.h"

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "framework/ZunUtils.h"

void ZunUtils::sendNotification(int code, const std::string& name, const char* data) {
    Notification notification;
    notification.code = code;
    notification.name = name;
    if (data)
        notification.values.set("data", engine::Value(std::string(data)));

    // A running dialog transition switches the dispatcher off; a notification is delivered
    // anyway, and the switch is put back as it was.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    if (!wasEnabled)
        dispatcher->setEnabled(true);
    dispatcher->dispatchEvent(&notification);
    if (!wasEnabled)
        dispatcher->setEnabled(false);
}
