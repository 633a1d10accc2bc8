/*
 * Gives each bank note a random picture and fixes it onto a pile when it is mounted. The note
 * underneath hands out places through its m_Count, and the place sets how far the new note is
 * turned and shifted. Mounting also takes both notes off their cash machines' lists, so that
 * neither is cleared away later.
 */
#include "game/shop/money.h"

#include <algorithm>
#include <random>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "game/core/app.h"
#include "game/core/particles.h"
#include "game/core/sound_manager.h"
#include "game/mounts/arms_up_mount.h"
#include "game/shop/shop.h"
#include "game/world/ground_placement.h"

namespace kivo {

KIVO_COMPONENT(MoneyMountOnly);

namespace {
constexpr float kSparkleSeconds = 2.0f;
}

void MoneyMountOnly::Fields(engine::FieldVisitor& v) {
    MountOnly::Fields(v);
    KIVO_FIELD(v, m_Sprites);
    KIVO_FIELD(v, atmRef);
    KIVO_FIELD(v, m_Count);
}

void MoneyMountOnly::OnStartup() {
    MountOnly::OnStartup();
    if (m_Sprites.empty()) return;
    static engine::RandomStream rng("bank notes", engine::RandomStream::Unseeded::Entropy);
    // The upper bound is inclusive. With no pictures, size() - 1 would wrap around, hence the
    // early return above.
    std::uniform_int_distribution<size_t> pick(0, m_Sprites.size() - 1);
    if (auto* sr = GetComponent<engine::SpriteRenderer>()) sr->m_Sprite = m_Sprites[pick(rng.Engine())];
}

bool MoneyMountOnly::CanAddToTarget(const engine::SceneObject* obj) {
    if (!MountOnly::CanAddToTarget(obj)) return false;
    const ArmsUpMount* held = obj ? obj->GetComponent<ArmsUpMount>() : nullptr;
    return !held || !held->m_IsMounted;
}

// Works on the pile in m_CurrentMount. Without one there are no particles and the note takes place
// 1.
void MoneyMountOnly::ApplyMountVisual(bool withSound) {
    engine::SceneObject* pile = m_CurrentMount.Get();
    App* app = App::_Instance;
    if (withSound && app)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(SoundType::WearClothes);
    if (pile && app)
        if (Particles* p = app->m_Particles.Get())
            p->CreateParticle(ParticleType::ClothesWear, pile->Position() - glm::vec3(0, 0, 1), kSparkleSeconds);
    // Part of the pile for good: nothing left to hold it up, hang it on a doll or tip it over.
    engine::World* w = Owner()->GetWorld();
    for (engine::Component* c : std::vector<engine::Component*>{GetComponent<ArmsUpMount>(), GetComponent<engine::BoxCollider2D>(),
                                                                GetComponent<engine::PolygonCollider2D>(),
                                                                GetComponent<RotateOnGround>()})
        if (c) w->Destroy(c);
    m_IsMounted = true;
    int place = 1;
    if (MoneyMountOnly* base = pile ? pile->GetComponent<MoneyMountOnly>() : nullptr) {
        // The new note gets the old value and the pile moves on: from a count of 1, the first note
        // gets 1 and the next gets 2.
        place = base->m_Count++;
        // the pile is somebody's money now: the machine clears neither it nor what lies on it
        if (ATM* atm = base->atmRef.Get()) atm->ForgetMoney(pile);
    }
    // From here m_Count is this note's own place. The third note is turned and shifted by three
    // steps; a sixth is clamped to 5 and lies exactly like the fifth.
    m_Count = std::clamp(place, 1, kFanned);
    Owner()->SetLocalEulerAngles(m_Rotation * float(m_Count));
    Owner()->SetLocalScale(m_Scale);
    Owner()->SetLocalPosition(m_Position * float(m_Count));
    if (ATM* atm = atmRef.Get()) atm->ForgetMoney(Owner());
}

} // namespace kivo
