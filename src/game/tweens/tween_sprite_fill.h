#pragma once
#include <functional>

#include "engine/render/material.h"
#include "engine/tween/tween.h"

namespace kivo {

/// The float "_Alpha" of the object's renderer material (its own copy, fetched once).
class TweenSpriteFill : public engine::Tween {
public:
    static constexpr const char* kProperty = "_Alpha";

    float from = 0;
    float to = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// When it ends, `onFinished` (if any) runs and the tween leaves the object.
    static TweenSpriteFill* Begin(engine::SceneObject* go, float duration, float from, float to,
                                  std::function<void()> onFinished = nullptr);

    uint32_t m_BeginSerial = 0;

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Material* GetMaterial();
    engine::Material* m_Material = nullptr; // owned by the renderer of this object
    bool m_Fetched = false;
};

} // namespace kivo
