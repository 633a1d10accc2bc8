#include "game/core/level_loader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace kivo {
namespace {
// The manager stops at 0.9 until the new scene is active.
constexpr float kBuiltProgress = 0.9f;
} // namespace

void LevelLoader::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Progress);
    KIVO_FIELD(v, m_Percentage);
}

float LevelLoader::Shown(float progress) {
    if (!(progress > 0)) return 0; // NaN too
    return std::min(1.0f, progress / kBuiltProgress);
}

void LevelLoader::Start() {
    Show(0);
    m_Operation = engine::SceneManager::Of(*GetWorld()).LoadSceneAsync(kGameScene);
}

void LevelLoader::Update() {
    if (!m_Operation) return;
    if (m_Operation->Failed()) {
        // The manager has logged why; say once that the loader is stuck rather than pretend to go on.
        if (!m_ReportedFailure) {
            engine::LogWarning("LevelLoader on '" + Owner()->Path() + "': loading \"" + kGameScene +
                               "\" failed; staying on the loader");
            m_ReportedFailure = true;
        }
        return;
    }
    Show(m_Operation->Progress());
}

void LevelLoader::Show(float progress) {
    const float shown = Shown(progress);
    if (auto* bar = m_Progress.Get()) bar->SetFillAmount(shown);
    if (auto* label = m_Percentage.Get()) label->SetText(std::to_string(int(std::lround(shown * 100))) + "%");
}

KIVO_COMPONENT(LevelLoader);

} // namespace kivo
