#pragma once
// Bank notes: hand-held money that goes onto a pile of notes. The first five on a pile fan out; later ones
// lie on the fifth. A note on a pile is part of it for good.
#include <vector>

#include "engine/core/asset.h"
#include "engine/render/sprite.h"
#include "game/mounts/hand_held.h"

namespace kivo {

class ATM;

class MoneyMountOnly : public MountOnly {
public:
    /// Notes on one pile that fan out; the rest lie on the last of them.
    static constexpr int kFanned = 5;

    /// The note pictures; each note shows one of them, drawn at random.
    std::vector<engine::AssetRef<engine::Sprite>> m_Sprites;
    /// The cash machine that paid the note out, if one did.
    engine::Ref<ATM> atmRef;
    /// On a note that is a pile: the place of the next note put on it.
    int m_Count = 1;

    void Fields(engine::FieldVisitor& v) override;
    /// The base rule; a note a doll holds up (its arms-up mount mounted) is no pile.
    bool CanAddToTarget(const engine::SceneObject* obj) override;
    void ApplyMountVisual(bool withSound) override;

protected:
    void OnStartup() override;
};

} // namespace kivo
