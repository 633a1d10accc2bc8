#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace kivo {

/// The loader scene: loads "Game" asynchronously, replacing the loader, and shows the progress.
/// Scene contract: m_Progress is a Filled UI image (its fill amount 0..1 follows the load) and
/// m_Percentage a UI text showing "NN%"; both may be left empty. The build step reports 0..0.9
/// before the switch, so the bar shows progress ÷ 0.9 and reaches 100 % as the game appears.
class LevelLoader : public engine::Component {
public:
    static constexpr const char* kGameScene = "Game";

    engine::Ref<engine::UIImage> m_Progress;
    engine::Ref<engine::Text> m_Percentage;

    void Fields(engine::FieldVisitor& v) override;

    /// The running load, null before the first frame.
    const std::shared_ptr<engine::SceneLoadOperation>& Operation() const { return m_Operation; }
    /// The share shown for a load progress (0..1).
    static float Shown(float progress);

protected:
    void Start() override;
    void Update() override;

private:
    void Show(float progress);
    std::shared_ptr<engine::SceneLoadOperation> m_Operation;
    bool m_ReportedFailure = false;
};

} // namespace kivo
