#pragma once
// A world drawn headless by the software renderer at a fixed size, with a quiet captured log.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/gfx.h"
#include "engine/render/render_module.h"

template <int Width, int Height> class DrawWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::LogCapture::SetEcho(false);
        engine::LogCapture::Clear();
        ASSERT_TRUE(engine::EnsureSdlInitialised(false));
        m_Device = engine::GfxDevice::CreateHeadless(Width, Height);
        ASSERT_NE(m_Device, nullptr);
        FreshWorld();
    }
    /// Replaces the world with an empty one drawing on the same device (a table of cases each
    /// starts from nothing).
    void FreshWorld() {
        m_World = std::make_unique<engine::World>();
        m_World->MakeCurrent();
        m_World->GetInput().screenWidth = Width;
        m_World->GetInput().screenHeight = Height;
        m_Module = &engine::RenderModule::Of(*m_World);
        m_Module->SetDevice(m_Device.get());
    }
    void TearDown() override {
        m_World.reset();
        m_Device.reset();
        engine::AssetDatabase::ClearCache();
        engine::LogCapture::Clear();
        engine::LogCapture::SetEcho(true);
    }

    std::unique_ptr<engine::GfxDevice> m_Device;
    std::unique_ptr<engine::World> m_World;
    engine::RenderModule* m_Module = nullptr;
};
