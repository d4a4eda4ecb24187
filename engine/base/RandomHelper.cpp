/*
 * Holds one Mersenne Twister for the process, seeded from std::random_device on first use.
 */
#include "engine/base/RandomHelper.h"

namespace engine {

std::mt19937& RandomHelper::getEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

void RandomHelper::seed(unsigned int value) {
    getEngine().seed(value);
}

}  // namespace engine
