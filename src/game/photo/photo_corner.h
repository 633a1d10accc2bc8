#pragma once
// The photo corner: a camera on a stand that prints real pictures of the corner, a roller backdrop
// with five pictures, and the white flash over the screen.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/tween/tween_transform.h"
#include "game/interaction/interactable_object.h"
#include "game/tweens/tween_text_color.h"

namespace kivo {

/// The full-screen white flash (one in the scene): a child "White" whose colour tween fades it out.
class BlitzEffect : public engine::Component {
public:
    /// The flash of the scene, set at start; null when there is none (or it was destroyed).
    static inline BlitzEffect* m_Instance = nullptr;
    engine::Ref<TweenTextColor> m_Tween;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;
    /// Shows "White" and fades it out again from the start of its tween.
    void Blitz();
};

/// Tapped, the camera body bobs, and when the bob ends a new printed photo of what the corner's own
/// camera sees pops out of it, with the flash. The corner's camera stays off and films only then.
class PhotoCamera : public InteractableObject {
public:
    /// Most printed photos kept in the house; past it the oldest one nobody holds goes (and frees its
    /// picture), so a child tapping away never fills the memory.
    static constexpr int kDefaultMaxPhotos = 6;

    /// The picture the corner's camera films into (its target texture).
    engine::AssetRef<engine::RenderTexture> m_RenderPhoto;
    /// The corner's camera ("PhotoCamera" in the corner), drawn on demand.
    engine::Ref<engine::Camera> m_FilmCamera;
    /// The child "PhotoReference": the inactive printed-photo template with its child "Photo".
    engine::Ref<engine::SceneObject> m_PhotoReference;
    /// The child "Particle System": the flash sparkle.
    engine::Ref<engine::SceneObject> m_Particle;
    int m_MaxPhotos = kDefaultMaxPhotos;
    /// Printed photos, oldest first.
    std::vector<engine::Ref<engine::SceneObject>> m_Photos;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

    /// Prints one photo of what the corner's camera sees now; returns it (null without a template).
    engine::SceneObject* CreatePhoto();
    /// Printed photos that still exist.
    int LiveCount() const;
    /// The camera body "Camera2".
    engine::SceneObject* Body() const;

protected:
    void OnStartup() override;
    void OnDisable() override;

private:
    engine::Routine EnableParticles();
    /// The picture of one photo: what the corner's camera draws now, or plain paper without a device.
    std::shared_ptr<engine::Texture2D> TakePicture();
    /// Past m_MaxPhotos, destroys the oldest photos nobody holds.
    void LimitPhotos();
    bool IsLoose(const engine::SceneObject& photo) const;
    int m_Printed = 0;
    bool m_WarnedNoFlash = false;
};

/// The roller backdrop: a tap rolls the picture up and unrolls the next, 1 to 5 and round again.
class PhotoBackground : public InteractableObject {
public:
    static constexpr int kPictures = 5;
    /// The bottom bar's local positions with a picture down and rolled up.
    static constexpr glm::vec3 kBarDown{0, -2.68f, 0.15f};
    static constexpr glm::vec3 kBarUp{0, -0.355f, 0.15f};

    /// No change is running.
    bool m_CanTween = true;
    /// A picture is unrolled.
    bool m_Opened = true;
    int m_Index = 0;
    /// The scale tweens of "Photos/Photo1" .. "Photos/Photo5".
    std::vector<engine::Ref<engine::TweenScale>> m_Photos;
    /// The local-position tween of the bottom bar "PhotoBackgroundBottom".
    engine::Ref<engine::TweenLocalPosition> m_Holder;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    /// Rolls the current picture up and the bar with it; the next picture comes down once both
    /// have ended. Nothing while a change runs.
    void ClosePhoto();
    /// Unrolls the picture at m_Index and lowers the bar; taps count again once both are down.
    /// Nothing while a change runs.
    void OpenPhoto();

protected:
    void OnStartup() override;
    /// A change cut short (the floor left mid-roll) ends at once with the next picture down.
    void OnDisable() override;

private:
    /// Rolls `picture` down or up with the bar; EndedOne runs as each of the two ends.
    void RunStep(engine::TweenScale* picture, bool down);
    void EndedOne();
    int m_Waiting = 0;
};

} // namespace kivo
