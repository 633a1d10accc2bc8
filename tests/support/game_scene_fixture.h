#pragma once
// The real play scene as the player meets it (the menu on, the house off), loaded headless, with the
// screen helpers the UI tests share.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/render/image_io.h"
#include "engine/render/render_module.h"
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
    /// Draws the current frame with the headless renderer into build/screenshots/NAME.png, for a person
    /// to look at, and reads it back.
    std::optional<engine::Image> Screenshot(const std::string& name) {
        if (!engine::EnsureSdlInitialised(false)) return std::nullopt;
        auto device = engine::GfxDevice::CreateHeadless(1280, 720);
        if (!device) return std::nullopt;
        engine::RenderModule& render = engine::RenderModule::Of(W());
        render.SetDevice(device.get());
        const std::filesystem::path dir =
            std::filesystem::path(KIVO_BUILD_ASSETS).parent_path() / "screenshots";
        std::filesystem::create_directories(dir);
        const std::string path = (dir / (name + ".png")).string();
        std::filesystem::remove(path);
        const bool written = render.Screenshot(path);
        render.SetDevice(nullptr);
        if (!written) return std::nullopt;
        return engine::LoadImageFile(path);
    }
    /// The pixel of a screenshot at a screen point (origin bottom-left).
    static SDL_Color At(const engine::Image& shot, glm::vec2 screen) {
        return shot.At(int(screen.x), shot.height - 1 - int(screen.y));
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
