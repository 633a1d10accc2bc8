/*
 * Checks the house scene's clothes machine and gift machine. One test reads the sprite names under
 * the machine's display and uses that list as the reference for the shirt and for seven dolls, so
 * a logo added, dropped or reordered in one place shows up as a mismatch. The other wakes the
 * house and the two floors, then looks at the references the machine components hold. Objects are
 * looked up by path, so renaming one in the scene breaks these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/renderers.h"
#include "game/attachments/snapper.h"
#include "game/gifts/gift_machine.h"
#include "game/laundry/clothes_mashine.h"
#include "game/props/effects.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

using HouseLaundryTest = GameSceneTest;

/// The sprite names of the children of `logos`, in order.
std::vector<std::string> LogoPictures(const engine::SceneObject* logos) {
    std::vector<std::string> out;
    for (int i = 0; i < logos->ChildCount(); ++i) {
        const auto* r = logos->Child(i)->GetComponent<engine::SpriteRenderer>();
        // A child without a renderer or a sprite still adds an empty name, so later logos keep
        // their index and the list is as long as the child count.
        out.push_back(r && r->GetSprite() ? r->GetSprite()->Name() : std::string());
    }
    return out;
}

TEST_F(HouseLaundryTest, TheDisplayTheShirtAndEveryDollShowTheSameLogosInTheSameOrder) {
    const engine::SceneObject* display = W().Find("House/Floor2/ClothesMashine/Logos");
    ASSERT_NE(display, nullptr);
    const std::vector<std::string> logos = LogoPictures(display);
    // Fixing the count at four keeps the comparisons below from passing on empty lists, which
    // would equal each other.
    ASSERT_EQ(logos.size(), 4u);
    const engine::SceneObject* shirt = W().Find("House/Floor2/Props/Shirt/LogoPositions");
    ASSERT_NE(shirt, nullptr);
    EXPECT_EQ(LogoPictures(shirt), logos);
    // Every doll of the house and of the strip can wear whatever the machine prints.
    std::vector<engine::SceneObject*> dolls;
    for (const char* path : {"House/Floor0/Otto", "House/Floor2/Kofi", "House/Floor3/Mei"})
        dolls.push_back(W().Find(path));
    for (const char* name : {"Rosa", "Sami", "Ivy", "Bo"})
        dolls.push_back(W().Find(std::string("House/App/CharSelectionRefactor/Rig/") + name));
    for (engine::SceneObject* doll : dolls) {
        ASSERT_NE(doll, nullptr);
        const engine::SceneObject* chest = doll->Find("Body1/Spine1/Spine2/LogoPositions");
        ASSERT_NE(chest, nullptr) << doll->Name();
        EXPECT_EQ(LogoPictures(chest), logos) << doll->Name();
    }
}

TEST_F(HouseLaundryTest, TheMashinesFindTheirParts) {
    engine::SceneObject* laundry = W().Find("House/Floor2/ClothesMashine");
    engine::SceneObject* gifts = W().Find("House/Floor3/GiftMashine");
    ASSERT_NE(laundry, nullptr);
    ASSERT_NE(gifts, nullptr);
    // The house and both floors wake once, as a visit does.
    W().Find("House")->SetActive(true);
    // Each machine's parent is its floor. A frame runs after each activation, before the
    // references are read below.
    for (engine::SceneObject* floor : {laundry->Parent(), gifts->Parent()}) {
        floor->SetActive(true);
        Frames(1);
    }
    auto* start = laundry->Find("Start")->GetComponent<ClothesMashineButtonTurnOn>();
    EXPECT_EQ(start->m_Snapper.Get(), laundry->Find("SnapperHolder")->GetComponent<SnapperHolder>());
    EXPECT_EQ(start->m_Logos.Get(), laundry->Find("Logos")->GetComponent<ClothesMashineLogos>());
    for (const char* arrow : {"ArrowLeft", "ArrowRight"})
        EXPECT_NE(laundry->Find(arrow)->GetComponent<ClothesMashineButtonSwitch>()->m_Logos.Get(), nullptr)
            << arrow;
    auto* machine = gifts->GetComponent<GiftMashine>();
    EXPECT_EQ(machine->m_InMashinePosition.Get(), gifts->Find("MovePosition"));
    EXPECT_EQ(machine->m_Gift.Get(), gifts->Find("GiftBox"));
    EXPECT_FALSE(gifts->Find("GiftBox")->ActiveSelf()) << "the template waits hidden";
    // Asserted rather than expected, because the next line dereferences the track.
    ASSERT_NE(machine->m_Track.Get(), nullptr);
    EXPECT_FALSE(machine->m_Track->Enabled()) << "the belt rests until a gift is made";
    EXPECT_GE(machine->m_Offsets.size(), 2u);
    EXPECT_EQ(engine::LogCapture::Count("GiftMashine"), 0);
    EXPECT_EQ(engine::LogCapture::Count("ClothesMashine"), 0);
}

} // namespace
} // namespace kivo
