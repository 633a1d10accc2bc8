#pragma once
// The real play scene as the player meets it (the menu on, the house off), loaded headless, with the
// screen helpers the UI tests share.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "game/core/app.h"
#include "support/headless_fixture.h"

class GameSceneTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::LogCapture::Clear();
        kivo::App::_CanReload = false;
        engine::AudioModule::Of(W());
        ASSERT_TRUE(engine::SceneManager::Of(W()).LoadSceneNow("Game"));
        Frames(2);
    }
    void TearDown() override {
        kivo::App::_CanReload = false;
        HeadlessTest::TearDown();
    }

    /// The middle of a UI element on the screen.
    static glm::vec2 ScreenPoint(engine::SceneObject* o) {
        const engine::Rect r = engine::RectTransform::Of(o)->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    /// A finger down and up on the middle of a UI element.
    void Tap(engine::SceneObject* o) {
        const glm::vec2 c = ScreenPoint(o);
        R().TouchDown(0, c);
        Frames(2);
        R().TouchUp(0, c);
        Frames(1);
    }
};
