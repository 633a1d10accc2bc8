#pragma once
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

namespace kivo {

/// Colour of a list of UI images. Configured in the scene.
class TweenUIArrayColor : public engine::Tween {
public:
    engine::Color from = engine::Color::White();
    engine::Color to = engine::Color::White();
    std::vector<engine::Ref<engine::UIImage>> mImage = std::vector<engine::Ref<engine::UIImage>>(1);

    void Fields(engine::FieldVisitor& v) override;

    /// The first image's colour; black when the list is empty (or its first slot is).
    engine::Color Value() const;
    void SetValue(const engine::Color& c);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace kivo
