#pragma once
// Warnings that normal play writes and the soak accepts. Every entry says when the game writes it.
#include <string>
#include <vector>

namespace kivo {

inline std::vector<std::string> ExpectedSoakWarnings() {
    return {
        // Once per drag, when a finger starts holding a prop (the input dispatcher's drag line).
        "拖拽！！",
        // Once for each floor chosen on the title.
        "加载关卡！！ 当前层级序号：",
    };
}

} // namespace kivo
