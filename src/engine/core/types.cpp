#include "engine/core/types.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

bool Color::FromHex(const char* hex, Color& out) {
    if (!hex || hex[0] != '#') return false;
    size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        char buf[3] = {hex[1 + i * 2], hex[2 + i * 2], 0};
        char* end = nullptr;
        v[i] = (unsigned)std::strtoul(buf, &end, 16);
        if (*end) return false;
    }
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

glm::quat QuatFromEuler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz; // z first, then x, then y
}

glm::vec3 EulerFromQuat(const glm::quat& qIn) {
    // Inverse of QuatFromEuler: R = Ry * Rx * Rz.
    glm::quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; with R = Ry Rx Rz, R[1][2] (row 2? ) — use row/col helpers for clarity.
    auto at = [&](int row, int col) { return m[col][row]; };
    float sx = -at(1, 2);
    sx = std::fmax(-1.f, std::fmin(1.f, sx));
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold everything into y.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    glm::vec3 e = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        e[i] = std::fmod(e[i], 360.f);
        if (e[i] < 0) e[i] += 360.f;
        if (e[i] >= 359.9995f) e[i] = 0;
    }
    return e;
}

} // namespace engine
