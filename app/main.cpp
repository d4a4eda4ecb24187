#include <cstdio>

// The game's desktop entry point. The window back end is not built yet.
int main() {
    std::fprintf(stderr, "Paw Pairs: the window back end is not built yet; nothing to show.\n");
    return 1;
}
