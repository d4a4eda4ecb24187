/*
 * Creates listeners on the heap and calls autorelease on each before returning it, so callers get
 * a pointer they did not have to release; a custom listener also receives its name and callback
 * here.
 */
#include "engine/events/EventListener.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 std::function<void(EventCustom*)> callback) {
    auto* l = new EventListenerCustom();
    l->_name = name;
    l->_callback = std::move(callback);
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

}  // namespace engine
