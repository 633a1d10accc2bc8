#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/platform/headless.h"

/// A fresh headless engine per test: fixed 1/60 s frames, temporary data folder, quiet captured log.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { m_Runtime = std::make_unique<engine::HeadlessRuntime>(); }
    void TearDown() override { m_Runtime.reset(); }

    engine::World& W() { return m_Runtime->GetWorld(); }
    engine::HeadlessRuntime& R() { return *m_Runtime; }
    void Frames(int n) { m_Runtime->StepFrames(n); }

    std::unique_ptr<engine::HeadlessRuntime> m_Runtime;
};
