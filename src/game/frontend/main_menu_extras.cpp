/*
 * Two small scene components: one flips an object on or off at a key press, the other writes a
 * texture offset and scale to its renderer's material when it is created.
 */
#include "game/frontend/main_menu_extras.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/render/renderers.h"
#include "engine/scene/scene_manager.h"
#include "engine/settings/settings_store.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(FPSToggle);
KIVO_COMPONENT(TexturePlacement);

void FPSToggle::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Target);
}

void FPSToggle::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::F1)) return;
    if (engine::SceneObject* target = m_Target.Get())
        target->SetActive(!target->ActiveSelf());
    else
        WarnOnce(this, "no target", "FPSToggle on '" + Owner()->Path() + "': m_Target is not set");
}

void TexturePlacement::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Offset);
    KIVO_FIELD(v, m_Scale);
}

void TexturePlacement::OnCreate() {
    Apply();
}

// Copies the two fields to the material once; nothing here watches them, so code that changes
// m_Offset or m_Scale later has to call this again.
void TexturePlacement::Apply() {
    auto* renderer = GetComponent<engine::Renderer>();
    if (!renderer) {
        WarnOnce(this, "no renderer", "TexturePlacement on '" + Owner()->Path() + "': no renderer to place");
        return;
    }
    engine::Material* m = renderer->GetMaterial();
    m->SetMainTextureOffset(m_Offset);
    m->SetMainTextureScale(m_Scale);
}

} // namespace kivo
