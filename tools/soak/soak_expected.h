#pragma once
// Warnings that normal play writes and the soak accepts. Every entry says when the game writes it.
#include <string>
#include <vector>

namespace kivo {

inline std::vector<std::string> ExpectedSoakWarnings() {
    return {
        // Every frame while a finger holds a prop (the input dispatcher's drag line).
        "拖拽！！",
        // Once for each floor chosen on the title.
        "加载关卡！！ 当前层级序号：",
        // Each time the play scene loads (Reload on the title loads it again): the rate prompt's
        // texts start hidden, so their translation routine cannot start.
        "A routine of LocalizedText could not start: its object is inactive",
    };
}

} // namespace kivo
